// The program's own commands: each entry names a command, where its body runs,
// the body that decodes the arguments and answers, and the argument keys it decodes.
#include <string>
#include <vector>

#include "ai/ai_commands.h"
#include "automation/relay.h"
#include "backup/backup_commands.h"
#include "flush/handshake.h"
#include "main/command_args.h"
#include "main/dispatch_command.h"
#include "mirror/mirror_commands.h"
#include "shared_library/shared_library_command.h"
#include "shell/shell_commands.h"
#include "site_icon/site_icon_command.h"
#include "tinify/compress_image.h"
#include "update/update_commands.h"
#include "window_mode/mode_commands.h"

namespace quillett::main {

namespace {

using platform::App;
using platform::IncomingCommand;
using platform::Reply;

// Decodes one argument and answers the command itself when that fails. False means the error reply
// has been sent, so the caller must return without responding; true means `out` is filled and the
// caller still owes the reply.
template <class T>
bool decode(IncomingCommand& command, std::string_view key, T& out) {
  // The command's name and the key both go into the error text, so the page can tell which
  // argument was refused.
  auto value = arg<T>(command.body, command.name, key);
  if (!value) {
    command.responder.respond(Reply::of_error(value.error()));
    return false;
  }
  // Reached only on success: after a failure `out` keeps the value the caller gave it.
  out = std::move(value).value();
  return true;
}

// Pattern of the bodies without arguments: the payload is not looked at, and the called function's
// return value is the one reply.
void run_page_ready(App& app, IncomingCommand& command) {
  command.responder.respond(window_mode::page_ready(app));
}

void run_did_copy(App& app, IncomingCommand& command) {
  command.responder.respond(window_mode::did_copy(app));
}

void run_get_window_mode(App& app, IncomingCommand& command) {
  command.responder.respond(window_mode::get_window_mode(app));
}

// Pattern of the bodies with one argument: the reply sits inside the if, because decode has
// already answered in the other case. Only the type is checked here, not which mode words exist.
void run_set_window_mode(App& app, IncomingCommand& command) {
  std::string mode;
  if (decode(command, "mode", mode)) {
    command.responder.respond(window_mode::set_window_mode(app, mode));
  }
}

// A null or a number under "theme" is refused, since the JSON library converts only a JSON string
// to std::string.
void run_set_theme(App& app, IncomingCommand& command) {
  std::string theme;
  if (decode(command, "theme", theme)) {
    command.responder.respond(window_mode::set_theme(app, theme));
  }
}

// The page's answer to the flush event. The table puts it on a worker, so setting the flag that
// flush_and_wait sleeps on needs no turn on the main thread.
void run_flush_done(App& app, IncomingCommand& command) {
  command.responder.respond(flush::flush_done(app));
}

void run_relaunch(App& app, IncomingCommand& command) {
  command.responder.respond(shell::relaunch(app));
}

void run_set_close_behavior(App& app, IncomingCommand& command) {
  std::string behavior;
  if (decode(command, "behavior", behavior)) {
    command.responder.respond(shell::set_close_behavior(app, behavior));
  }
}

void run_set_mini_hide_policy(App& app, IncomingCommand& command) {
  std::string policy;
  if (decode(command, "policy", policy)) {
    command.responder.respond(shell::set_mini_hide_policy(app, policy));
  }
}

void run_get_launch_at_login(App& app, IncomingCommand& command) {
  command.responder.respond(shell::get_launch_at_login(app));
}

// Only true and false decode as bool; 1 or "true" gives the error reply and the setting is not
// touched. The initial false is never passed on by itself.
void run_set_launch_at_login(App& app, IncomingCommand& command) {
  bool enabled = false;
  if (decode(command, "enabled", enabled)) {
    command.responder.respond(shell::set_launch_at_login(app, enabled));
  }
}

void run_open_data_folder(App& app, IncomingCommand& command) {
  command.responder.respond(shell::open_data_folder(app));
}

// The reply is the function's return value, so this thread is held until the fetch is over; the
// table therefore runs it as a task.
void run_fetch_site_icon(App& app, IncomingCommand& command) {
  std::string host;
  if (decode(command, "host", host)) {
    command.responder.respond(site_icon::fetch_site_icon_reply(app, host));
  }
}

// As with the site icon, a url that does not decode is answered at once and no fetch is started.
void run_fetch_shared_library(App& app, IncomingCommand& command) {
  std::string url;
  if (decode(command, "url", url)) {
    command.responder.respond(shared_library::fetch_shared_library_reply(app, url));
  }
}

// The body is moved because it may hold up to 536,870,912 bytes, and command.body must not be read
// afterwards. The headers go along because raw bytes have no keys to look arguments up by.
void run_backup_save(App& app, IncomingCommand& command) {
  command.responder.respond(backup::backup_save(app, std::move(command.body), command.headers));
}

void run_backup_list(App& app, IncomingCommand& command) {
  command.responder.respond(backup::backup_list(app));
}

// The name arrives as a JSON argument here, unlike the save, which takes no key at all. decode
// settles only that it is a string; this body applies no name rule.
void run_backup_read(App& app, IncomingCommand& command) {
  std::string name;
  if (decode(command, "name", name)) {
    command.responder.respond(backup::backup_read(app, name));
  }
}

// Moves its bytes like backup_save, but its table entry allows only 67,108,864 of them.
void run_backup_image_save(App& app, IncomingCommand& command) {
  command.responder.respond(
      backup::backup_image_save(app, std::move(command.body), command.headers));
}

void run_backup_image_list(App& app, IncomingCommand& command) {
  command.responder.respond(backup::backup_image_list(app));
}

void run_backup_image_read(App& app, IncomingCommand& command) {
  std::string name;
  if (decode(command, "name", name)) {
    command.responder.respond(backup::backup_image_read(app, name));
  }
}

// The list decodes as a whole: a single element that is not a string fails the command, so a prune
// never runs on part of the list. An empty array is valid and is passed on as an empty list.
void run_backup_image_prune(App& app, IncomingCommand& command) {
  std::vector<std::string> keep;
  if (decode(command, "keep", keep)) {
    command.responder.respond(backup::backup_image_prune(app, keep));
  }
}

// Takes the moved body without the headers, so nothing in the headers can affect what is saved.
void run_mirror_save(App& app, IncomingCommand& command) {
  command.responder.respond(mirror::mirror_save(app, std::move(command.body)));
}

void run_mirror_read(App& app, IncomingCommand& command) {
  command.responder.respond(mirror::mirror_read(app));
}

void run_mirror_read_head(App& app, IncomingCommand& command) {
  command.responder.respond(mirror::mirror_read_head(app));
}

void run_mirror_set_aside(App& app, IncomingCommand& command) {
  command.responder.respond(mirror::mirror_set_aside(app));
}

void run_mirror_drop_aside(App& app, IncomingCommand& command) {
  command.responder.respond(mirror::mirror_drop_aside(app));
}

void run_data_free_space(App& app, IncomingCommand& command) {
  command.responder.respond(mirror::data_free_space(app));
}

// The body is passed without std::move, unlike the backup uploads, so it is still intact in the
// command after the call.
void run_compress_image(App& app, IncomingCommand& command) {
  command.responder.respond(tinify::compress_image(app, command.body, command.headers));
}

void run_ai_status(App& app, IncomingCommand& command) {
  command.responder.respond(ai::ai_status(app));
}

// The record is filled by its from_json overload. A JSON library exception thrown there, for
// example over a field of the wrong type, becomes the error reply and ai_save is not called.
void run_ai_save(App& app, IncomingCommand& command) {
  ai::SaveSettings settings;
  if (decode(command, "settings", settings)) {
    command.responder.respond(ai::ai_save(app, settings));
  }
}

void run_ai_clear(App& app, IncomingCommand& command) {
  command.responder.respond(ai::ai_clear(app));
}

// The depth limit of 128 in arg_any is applied to the payload before the record is decoded from
// it.
void run_ai_request(App& app, IncomingCommand& command) {
  ai::RequestPayload payload;
  if (decode(command, "payload", payload)) {
    command.responder.respond(ai::ai_request(app, payload));
  }
}

void run_check_update(App& app, IncomingCommand& command) {
  command.responder.respond(update::check_update_reply(app));
}

void run_open_update(App& app, IncomingCommand& command) {
  command.responder.respond(update::open_update_reply(app));
}

// The app is not needed, but the parameter stays so that the function has the same signature as
// the other table entries.
void run_get_build_time(App&, IncomingCommand& command) {
  command.responder.respond(update::get_build_time_reply());
}

// Hands over the shared Bridge rather than the app; automation_response below works on the same
// instance.
void run_automation_ready(App& app, IncomingCommand& command) {
  command.responder.respond(automation::automation_ready(app.state<automation::Bridge>()));
}

// Takes two arguments in turn and returns after the first that fails, so the command gets one
// reply and no half-decoded call goes out.
void run_automation_response(App& app, IncomingCommand& command) {
  std::string request_id;
  if (!decode(command, "requestId", request_id)) return;
  // Fetched undecoded because the response may be any JSON value. A null is therefore a valid
  // response, while an absent key is an error.
  auto response = arg_any(command.body, command.name, "response");
  if (!response) {
    command.responder.respond(Reply::of_error(response.error()));
    return;
  }
  // The value is moved on, which saves a second copy after the one arg_any made.
  command.responder.respond(automation::automation_response(
      app.state<automation::Bridge>(), request_id, std::move(response).value()));
}

}  // namespace

// Each row gives the name, the thread, the body, the argument keys and the body limit; trailing
// fields left out take their defaults. An empty {} before a limit holds the place of the keys, so
// that the number lands in the right field. The keys must agree with those the body decodes, as
// "requestId" and "response" do.
const CommandTable& program_commands() {
  static const std::vector<CommandEntry> entries{
      {"did_copy", Runs::Main, run_did_copy},
      {"set_theme", Runs::Main, run_set_theme, {"theme"}},
      {"page_ready", Runs::Main, run_page_ready},
      {"flush_done", Runs::Task, run_flush_done},
      {"set_window_mode", Runs::Main, run_set_window_mode, {"mode"}},
      {"get_window_mode", Runs::Main, run_get_window_mode},
      {"relaunch", Runs::Main, run_relaunch},
      {"set_close_behavior", Runs::Main, run_set_close_behavior, {"behavior"}},
      {"set_mini_hide_policy", Runs::Main, run_set_mini_hide_policy, {"policy"}},
      {"get_launch_at_login", Runs::Main, run_get_launch_at_login},
      {"set_launch_at_login", Runs::Main, run_set_launch_at_login, {"enabled"}},
      {"open_data_folder", Runs::Main, run_open_data_folder},
      {"fetch_site_icon", Runs::Task, run_fetch_site_icon, {"host"}},
      {"fetch_shared_library", Runs::Task, run_fetch_shared_library, {"url"}},
      {"check_update", Runs::Task, run_check_update},
      {"open_update", Runs::Main, run_open_update},
      {"get_build_time", Runs::Main, run_get_build_time},
      // File work of up to 512 MiB and picture hashing: on a worker, one command at a time.
      {"backup_save", Runs::Task, run_backup_save, {}, backup::kBackupBodyLimit},
      {"backup_list", Runs::Task, run_backup_list},
      {"backup_read", Runs::Task, run_backup_read, {"name"}},
      {"backup_image_save", Runs::Task, run_backup_image_save, {}, backup::kImageBodyLimit},
      {"backup_image_list", Runs::Task, run_backup_image_list},
      {"backup_image_read", Runs::Task, run_backup_image_read, {"name"}},
      {"backup_image_prune", Runs::Task, run_backup_image_prune, {"keep"}},
      // The page's storage mirror: synced file writes, never on the main thread.
      {"mirror_save", Runs::Task, run_mirror_save, {}, mirror::kMirrorBodyLimit},
      {"mirror_read", Runs::Task, run_mirror_read},
      {"mirror_read_head", Runs::Task, run_mirror_read_head},
      {"mirror_set_aside", Runs::Task, run_mirror_set_aside},
      {"mirror_drop_aside", Runs::Task, run_mirror_drop_aside},
      {"data_free_space", Runs::Task, run_data_free_space},
      {"ai_status", Runs::Task, run_ai_status},
      {"ai_save", Runs::Task, run_ai_save, {"settings"}},
      {"ai_clear", Runs::Task, run_ai_clear},
      {"ai_request", Runs::Task, run_ai_request, {"payload"}},
      {"compress_image", Runs::Task, run_compress_image, {}, tinify::kMaxPictureBytes},
      {"automation_ready", Runs::Main, run_automation_ready},
      {"automation_response", Runs::Main, run_automation_response, {"requestId", "response"}},
  };
  // Built once, on the first call, after the rows it is made from. Initialisation of a local
  // static is thread-safe, so workers and the main thread may both make that first call.
  static const CommandTable table(entries);
  return table;
}

// Gives the size limit for a command's body, and app_main installs it as the builder's body_limit.
// "backup_image_save" gives 67,108,864, a row without a limit gives the default of its entry, and
// an unknown name gets kDefaultBodyLimit instead of an error.
std::size_t command_body_limit(std::string_view name) {
  const CommandEntry* entry = program_commands().find(name);
  return entry ? entry->max_body : kDefaultBodyLimit;
}

}  // namespace quillett::main
