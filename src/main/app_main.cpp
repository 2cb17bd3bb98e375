/*
 * Carries the program from start-up to its exit code. The builder collects the states and hooks, a
 * separate thread produces the configuration, and app_main joins the two into an app and runs its
 * loop. Failures on the way go through fail_fast. Both ways out use _Exit, which runs no static
 * destructors or atexit handlers, so whatever must be finished has to be done before it.
 */
#include "main/app_main.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_keys.h"
#include "automation/bridge_state.h"
#include "backup/backup_commands.h"
#include "flush/flush.h"
#include "flush/handshake.h"
#include "main/context.h"
#include "main/dispatch_command.h"
#include "main/setup_app.h"
#include "net/guarded_network.h"
#include "net/http_backend.h"
#include "net/http_client.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/session_hooks.h"
#include "shell/shell.h"
#include "shell/summon.h"
#include "tinify/compress_image.h"
#include "update/update_check.h"
#include "update/updates.h"
#include "window_mode/window_mode.h"

namespace quillett::main {

namespace {

// In bytes, as pthread_attr_setstacksize expects: 8,388,608.
constexpr std::size_t kContextStackSize = std::size_t{8} * 1024 * 1024;

// Can be called from the context thread as well, since _Exit ends the whole process and not just
// the calling thread.
[[noreturn]] void fail_fast(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  // _Exit need not flush stdio buffers, so the message is pushed out first.
  std::fflush(stderr);
  std::_Exit(1);
}

// `out` points at the optional on the stack of build_config_on_context_thread, which stays alive
// because that function joins this thread. On failure the process ends here and the join never
// returns.
void* context_thread_main(void* out) {
  pthread_setname_np(pthread_self(), "context");
  auto built = build_generated_context();
  if (!built) fail_fast(built.error());
  *static_cast<std::optional<platform::AppConfig>*>(out) = std::move(built).value();
  return nullptr;
}

// Passes each event to the flush handshake first, then adds the wait for backups on the final Exit
// event only.
void on_run_event(platform::App& app, const platform::RunEvent& event) {
  flush::on_run_event(app, event);
  // The loop has ended: a backup save still running on a worker finishes
  // before the program ends or starts again.
  if (event.kind == platform::RunEvent::Kind::Exit) backup::wait_for_backup_commands();
}

}  // namespace

platform::AppBuilder assemble_app() {
  platform::AppBuilder builder;
  builder.on_second_instance = shell::on_second_instance;
  builder.autostart_args = {"--hidden"};
  builder.opener = true;
  builder.clipboard = true;

  // States are looked up by type, as app.state<Flush>() does in the handshake, so a state that
  // commands ask for has to be registered here.
  builder.states.manage(std::make_shared<window_mode::WindowMode>());
  builder.states.manage(std::make_shared<shell::Shell>());
  builder.states.manage(std::make_shared<flush::Flush>());
  builder.states.manage(std::make_shared<update::Updates>());
  builder.states.manage(std::make_shared<automation::Bridge>());
  builder.states.manage(std::make_shared<net::GuardedNetwork>(
      net::GuardedNetwork{net::make_hop_client(), net::system_resolver()}));
  // The client maker is handed over uncalled, as a function, whereas make_hop_client above is
  // called on the spot.
  builder.states.manage(std::make_shared<ai::AiState>(net::make_default_http_client));
  builder.states.manage(std::make_shared<update::UpdateNetwork>(
      update::UpdateNetwork{net::process_environment(), net::make_default_http_client}));
  builder.states.manage(std::make_shared<tinify::TinifyState>(net::make_default_http_client));

  builder.command_handler = dispatch_command;
  builder.body_limit = command_body_limit;
  builder.setup = setup_app_shim;
  return builder;
}

platform::AppConfig build_config_on_context_thread() {
  std::optional<platform::AppConfig> config;
  pthread_attr_t attributes;
  pthread_t thread;
  // The tests stop at the first failure, so the thread starts only once the stack size is set.
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, kContextStackSize) != 0 ||
      pthread_create(&thread, &attributes, context_thread_main, &config) != 0) {
    fail_fast("unable to create thread with 8MiB stack");
  }
  // The attributes matter only while the thread is created; destroying them does not affect the
  // running thread.
  pthread_attr_destroy(&attributes);
  // The optional may be read only after the join, which guarantees that the thread's write is
  // complete and visible.
  pthread_join(thread, nullptr);
  if (!config) fail_fast("building the configuration gave no result");
  return std::move(*config);
}

void app_main(int argc, char** argv) {
  // First of all, so a quit signal at any later moment takes the quit path.
  platform::gtk::hold_early_quit_signals();
  platform::AppBuilder builder = assemble_app();
  platform::AppConfig config = build_config_on_context_thread();
  std::vector<std::string> args(argv, argv + argc);

  // Builder, configuration and arguments are moved away here and must not be used below.
  auto app = platform::gtk::build_app(std::move(builder), std::move(config), std::move(args));
  if (!app) fail_fast("Quillet failed to start: " + app.error());

  int code = platform::gtk::run_app(*app.value(), on_run_event);
  // A null stream flushes every open output stream, which _Exit is not bound to do.
  std::fflush(nullptr);
  // Workers may still be inside a task; end without running their destructors.
  std::_Exit(code);
}

}  // namespace quillett::main
