#include "shell/shell_commands.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "shell/lifecycle.h"
#include "shell/shell.h"

namespace quillett::shell {

namespace {

// Length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t utf8_sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// The text with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = utf8_sequence_length(text);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace

platform::Reply set_close_behavior(platform::App& app, const std::string& behavior) {
  if (auto chosen = close_behavior_from_word(behavior)) {
    app.state<Shell>().update(
        [&](ShellInner& inner) { inner.close_behavior = static_cast<std::uint8_t>(*chosen); });
  }
  return platform::Reply::of_null();
}

platform::Reply set_mini_hide_policy(platform::App& app, const std::string& policy) {
  if (auto chosen = mini_hide_policy_from_word(policy)) {
    app.state<Shell>().update(
        [&](ShellInner& inner) { inner.mini_hide_policy = static_cast<std::uint8_t>(*chosen); });
  }
  return platform::Reply::of_null();
}

platform::Reply relaunch(platform::App& app) {
  relaunch_app(app);
  return platform::Reply::of_null();
}

platform::Reply get_launch_at_login(platform::App& app) {
  const auto enabled = app.autostart().is_enabled();
  return platform::Reply::of_json(enabled.is_ok() && enabled.value());
}

platform::Reply set_launch_at_login(platform::App& app, bool enabled) {
  const platform::Status changed = enabled ? app.autostart().enable() : app.autostart().disable();
  if (!changed) return platform::Reply::of_error(changed.error());
  return get_launch_at_login(app);
}

platform::Reply open_data_folder(platform::App& app) {
  auto dir = app.data_dir();
  if (!dir) return platform::Reply::of_error(dir.error());
  std::error_code ec;
  std::filesystem::create_directories(dir.value(), ec);
  if (ec) return platform::Reply::of_error(ec.message());
  const std::string path = dir.value().string();
  if (auto opened = app.opener().open_path(path); !opened) {
    return platform::Reply::of_error(opened.error());
  }
  return platform::Reply::of_json(valid_utf8(path));
}

}  // namespace quillett::shell
