/*
 * Carries out the page's shell commands and turns each outcome into a reply: null, a value or an
 * error text. The two setters translate a word and store it in the shared Shell flags, where the
 * window's close handling later reads the close behaviour. The others work through the app's
 * services for autostart, data folder and opener, or through relaunch_app.
 */
#include "shell/shell_commands.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "net/utf8.h"
#include "shell/lifecycle.h"
#include "shell/shell.h"

namespace quillett::shell {

platform::Reply set_close_behavior(platform::App& app, const std::string& behavior) {
  if (auto chosen = close_behavior_from_word(behavior)) {
    // The change runs while Shell's mutex is held, so it must only assign: calling read or update
    // inside it would lock the same mutex twice.
    app.state<Shell>().update([&](ShellInner& inner) { inner.close_behavior = *chosen; });
  }
  return platform::Reply::of_null();
}

platform::Reply set_mini_hide_policy(platform::App& app, const std::string& policy) {
  if (auto chosen = mini_hide_policy_from_word(policy)) {
    app.state<Shell>().update([&](ShellInner& inner) { inner.mini_hide_policy = *chosen; });
  }
  return platform::Reply::of_null();
}

platform::Reply relaunch(platform::App& app) {
  relaunch_app(app);
  return platform::Reply::of_null();
}

platform::Reply get_launch_at_login(platform::App& app) {
  const auto enabled = app.autostart().is_enabled();
  // A failed reading is told apart before value is touched, and counts as off.
  return platform::Reply::of_json(enabled.is_ok() && enabled.value());
}

platform::Reply set_launch_at_login(platform::App& app, bool enabled) {
  const platform::Status changed = enabled ? app.autostart().enable() : app.autostart().disable();
  if (!changed) return platform::Reply::of_error(changed.error());
  // The state is read back rather than echoed, so the page shows what took effect.
  return get_launch_at_login(app);
}

platform::Reply open_data_folder(platform::App& app) {
  auto dir = app.data_dir();
  if (!dir) return platform::Reply::of_error(dir.error());
  std::error_code ec;
  // A folder that already exists is not an error, and the error_code form reports failure without
  // throwing.
  std::filesystem::create_directories(dir.value(), ec);
  if (ec) return platform::Reply::of_error(ec.message());
  const std::string path = dir.value().string();
  if (auto opened = app.opener().open_path(path); !opened) {
    return platform::Reply::of_error(opened.error());
  }
  // The opener got the path's own bytes; only the copy for the JSON reply is decoded, since a path
  // need not be valid UTF-8.
  return platform::Reply::of_json(net::decode_utf8_lossy(path));
}

}  // namespace quillett::shell
