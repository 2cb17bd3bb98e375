/*
 * Runs the GTK and WebKit side of the application, from the first launch check to an optional
 * relaunch. build_app settles whether another instance answers instead, opens the display, then
 * creates the app, its web context and its setup. run_app turns the GLib main loop until an
 * accepted exit request stops it; teardown then closes the windows and waits for WebKit's helpers.
 * Windows, trays and page delivery are handled on the main thread and calls from workers are
 * passed there, while mutexes guard the window, listener and data-folder state that other threads
 * may read directly.
 */
#include "platform/gtk/gtk_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/application_layout.h"
#include "platform/data_home.h"
#include "platform/gtk/asset_scheme.h"
#include "platform/gtk/data_folder_alert.h"
#include "platform/gtk/downloads.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/ipc_scheme.h"
#include "platform/gtk/main_thread.h"
#include "platform/gtk/page_scripts.h"
#include "platform/gtk/plugin_operations.h"
#include "platform/gtk/session_hooks.h"
#include "platform/gtk/single_instance.h"
#include "platform/gtk/tray_sni.h"
#include "platform/gtk/window_icons.h"
#include "platform/gtk/worker_pool.h"
#include "platform/ipc_router.h"
#include "platform/xdg_autostart.h"

namespace quillett::platform::gtk {

namespace {

constexpr const char* kDefaultOrigin = "quillet://localhost";
constexpr const char* kAssetScheme = "quillet";
constexpr const char* kIpcScheme = "ipc";
// How long the exit waits at most for WebKit's helper processes to write and
// end. An idle machine sees them go within a second; a busy one can take
// longer, and leaving earlier can lose the storage they still write.
constexpr auto kHelperExitLimit = std::chrono::milliseconds(10000);

// True while a process started by this one (WebKit's web and network
// processes) is still alive or not yet reaped.
bool has_child_processes() {
  std::error_code error;
  // Linux lists children per thread, so each thread's file is looked at; one readable pid is
  // enough. If /proc cannot be read the answer is false, which ends the wait in teardown rather
  // than using up its limit.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream children(task.path() / "children");
    int pid = 0;
    if (children >> pid) return true;
  }
  return false;
}

bool has_argument(const std::vector<std::string>& args, std::string_view wanted) {
  // The first entry is the program's own name and is skipped. An empty list must not be advanced
  // past its end, hence the 0.
  return std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), wanted) != args.end();
}

void add_user_script(WebKitUserContentManager* manager, std::string_view source) {
  std::string text(source);
  WebKitUserScript* script =
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

class GtkApp final : public App {
 public:
  // Members are initialised in the order they are declared, so config_ and args_ must stay
  // declared above autostart_ and automation_, which read them. The pool gets at least 4 threads:
  // hardware_concurrency may return 0, which gives 4, while 16 gives 16.
  GtkApp(AppBuilder builder, AppConfig config, std::vector<std::string> args)
      : config_(std::move(config)),
        args_(std::move(args)),
        on_second_instance_(std::move(builder.on_second_instance)),
        setup_(std::move(builder.setup)),
        autostart_({config_.identifier, config_.display_name, builder.autostart_args,
                    running_public_command}),
        pool_(std::max(4u, std::thread::hardware_concurrency())),
        automation_(has_argument(args_, "--automation")) {
    states_ = std::move(builder.states);
    // Must be settled before init, since create_web_context copies the origin into the IPC
    // context.
    if (config_.origin.empty()) config_.origin = kDefaultOrigin;
    router_.set_command_handler(std::move(builder.command_handler));
    body_limit_ = std::move(builder.body_limit);
    add_plugin_operations(router_, PluginSet{builder.opener, builder.clipboard});
    opener_plugin_ = builder.opener;
  }

  ~GtkApp() override = default;

  // --- App ---
  const AppConfig& config() const override { return config_; }
  const std::vector<std::string>& args() const override { return args_; }

  Result<std::filesystem::path> data_dir() override {
    std::lock_guard lock(data_dir_mutex_);
    // Only a success is remembered, so a call after a failure tries again.
    if (data_dir_) return *data_dir_;
    if (config_.identifier.empty()) return Result<std::filesystem::path>::failure("no identifier");
    std::filesystem::path dir = data_home() / config_.identifier;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // The mode is set on an existing folder too, so one made earlier with wider rights is narrowed
    // to its owner.
    if (error || ::chmod(dir.c_str(), 0700) != 0) {
      return Result<std::filesystem::path>::failure("cannot create the data folder " +
                                                    dir.string());
    }
    data_dir_ = dir;
    return dir;
  }

  Result<Window*> create_window(const WindowConfig& window_config) override {
    // The lambda may capture by reference because this call waits for its result.
    return call_on_main<Result<Window*>>([&] { return create_window_now(window_config); },
                                         Result<Window*>::failure("the application has exited"));
  }

  Window* window(std::string_view label) override {
    std::lock_guard lock(windows_mutex_);
    auto it = windows_.find(std::string(label));
    // A closed window keeps its map entry, so a label can be found and still have no usable
    // window.
    if (it == windows_.end() || it->second->destroyed()) return nullptr;
    return it->second.get();
  }

  Result<Tray*> create_tray(TrayConfig tray_config) override {
    return call_on_main<Result<Tray*>>(
        [&]() -> Result<Tray*> {
          auto created = create_sni_tray(session_bus(), std::move(tray_config));
          if (!created) return Result<Tray*>::failure(created.error());
          trays_.push_back(std::move(created).value());
          return trays_.back().get();
        },
        Result<Tray*>::failure("the application has exited"));
  }

  void set_session_event_handler(SessionEventHandler handler) override {
    run_on_main_and_wait([&] {
      // The old hooks end before new ones start, so two handlers are not active together. An empty
      // handler just stops them.
      session_hooks_.reset();
      if (handler) session_hooks_ = start_session_hooks(std::move(handler), config_.identifier);
    });
  }

  void emit(const std::string& event, const nlohmann::json& payload) override {
    // Event and payload are captured by value, since the caller may be gone when the main loop
    // delivers them. On the main thread delivery happens at once, so shell listeners have run by
    // the time emit returns.
    auto deliver = [this, event, payload] { emit_now(event, payload); };
    if (is_main_thread()) {
      deliver();
    } else {
      post_to_main(std::move(deliver));
    }
  }

  void listen(const std::string& event, EventListener listener) override {
    std::lock_guard lock(listeners_mutex_);
    listeners_[event].push_back(std::move(listener));
  }

  void post(std::function<void()> fn) override { post_to_main(std::move(fn)); }
  void spawn(std::function<void()> fn) override { pool_.spawn(std::move(fn)); }
  bool on_main_thread() const override { return is_main_thread(); }

  void request_exit(int code) override {
    post_to_main([this, code] { handle_exit_request(code); });
  }

  void request_restart() override {
    post_to_main([this] {
      // Set before the request is handled; handle_exit_request takes it back if the run handler
      // prevents the exit.
      restart_requested_ = true;
      handle_exit_request(kRestartExitCode);
    });
  }

  Clipboard& clipboard() override { return clipboard_; }
  Opener& opener() override { return opener_; }
  Autostart& autostart() override { return autostart_; }
  Credentials& credentials() override { return credentials_; }

  // --- building and running ---

  Status init() {
    // The data folder comes first because WebKit's storage is placed inside it.
    auto dir = data_dir();
    if (!dir) return Status::failure(dir.error());
    set_default_window_icons(config_.window_icons);
    create_web_context(dir.value());
    return Status::ok();
  }

  void adopt_single_instance(std::unique_ptr<SingleInstance> guard) {
    single_instance_ = std::move(guard);
    // There is no guard when the builder gave no second-instance handler.
    if (!single_instance_) return;
    single_instance_->listen(
        [this](const SecondInstanceMessage& message) { answer_second_launch(message); });
  }

  void finish_launch_feedback() override {
    post_to_main([] { gdk_notify_startup_complete(); });
  }

  Status run_setup() {
    if (!setup_) return Status::ok();
    return setup_(*this);
  }

  int run(RunEventHandler handler) {
    run_handler_ = std::move(handler);
    loop_ = g_main_loop_new(nullptr, FALSE);
    // Posted rather than called, so Ready is reported from inside the running loop, when its
    // handler can already stop that loop.
    post_to_main([this] { fire_run_event({RunEvent::Kind::Ready}); });
    // An exit accepted during setup, such as the last window closing, finds no loop to quit.
    // Entering the loop now would lose that request, so it is skipped.
    if (!quit_before_run_) g_main_loop_run(loop_);
    // Sent before teardown, while the windows, trays and web context still exist for the handler
    // to use.
    fire_run_event({RunEvent::Kind::Exit, exit_code_});
    mark_main_loop_stopped();
    teardown();
    g_main_loop_unref(loop_);
    loop_ = nullptr;
    if (restart_requested_) {
      // Started only after teardown has closed WebKit's storage and released the single-instance
      // guard, both of which the new process needs.
      relaunch();
      return 0;
    }
    return exit_code_;
  }

 private:
  GDBusConnection* session_bus() {
    // The flag tells "not tried" from "tried and failed": a failed connection stays null and is
    // not attempted again.
    if (!session_bus_checked_) {
      session_bus_checked_ = true;
      session_bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    }
    return session_bus_;
  }

  void create_web_context(const std::filesystem::path& dir) {
    std::string base = (dir / "webkit").string();
    std::string cache = (dir / "webkit" / "cache").string();
    WebKitWebsiteDataManager* manager = WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", base.c_str(),
                     "base-cache-directory", cache.c_str(), nullptr));
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference to the manager, so ours is dropped.
    g_object_unref(manager);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    for (const char* scheme : {kAssetScheme, kIpcScheme}) {
      // Without these, WebKit would treat the custom schemes as insecure origins and refuse
      // cross-origin requests from the page's scheme to the IPC one.
      webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(
        context_, kAssetScheme,
        [](WebKitURISchemeRequest* request, gpointer self) {
          handle_asset_request(request, static_cast<GtkApp*>(self)->config_);
        },
        this, nullptr);
    ipc_context_.app = this;
    ipc_context_.router = &router_;
    ipc_context_.origin = config_.origin;
    g_autofree char* token = g_uuid_string_random();
    ipc_context_.bridge_token = token;
    // A UUID has 36 characters, 4 of them hyphens, so 32 hex digits remain. The token is new for
    // each run, and create_window_now hands the same value to every window's core script, so it
    // must be set before the first window.
    std::erase(ipc_context_.bridge_token, '-');
    ipc_context_.label_of = [this](WebKitWebView* view) { return label_of(view); };
    // Assigned only when the builder gave a limit, so that an empty function does not replace the
    // context's own default.
    if (body_limit_) ipc_context_.body_limit_of = body_limit_;
    webkit_web_context_register_uri_scheme(
        context_, kIpcScheme,
        [](WebKitURISchemeRequest* request, gpointer self) {
          handle_ipc_request(request, static_cast<GtkApp*>(self)->ipc_context_);
        },
        this, nullptr);
    handle_downloads(context_, [this](const DownloadEnd& end) {
      nlohmann::json payload = {
          {"url", end.url}, {"ok", end.saved}, {"folder", end.path.parent_path().string()}};
      if (end.saved) {
        payload["path"] = end.path.string();
        payload["name"] = end.path.filename().string();
      } else {
        payload["error"] = end.error;
      }
      emit(kDownloadEvent, payload);
    });

    // Only a run started by WebKitWebDriver may be driven from outside.
    if (automation_) {
      webkit_web_context_set_automation_allowed(context_, TRUE);
      g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->config_.display_name.c_str());
    webkit_application_info_set_version(info, self->config_.version.major,
                                        self->config_.version.minor, self->config_.version.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
  }

  static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    std::lock_guard lock(self->windows_mutex_);
    // A session drives a window that already exists instead of getting a new one: "main" if there
    // is one, else the first label in map order. Null is returned when that window is closed or
    // there is none.
    auto it = self->windows_.find("main");
    if (it == self->windows_.end() && !self->windows_.empty()) it = self->windows_.begin();
    if (it == self->windows_.end() || it->second->destroyed()) return nullptr;
    return it->second->web_view();
  }

  std::string label_of(WebKitWebView* view) {
    std::lock_guard lock(windows_mutex_);
    for (const auto& [label, window] : windows_) {
      if (window->web_view() == view) return label;
    }
    // An empty label means that the view belongs to none of our windows.
    return {};
  }

  Result<Window*> create_window_now(const WindowConfig& window_config) {
    if (!context_) return Result<Window*>::failure("the web context is not ready");
    {
      // The lock covers only this check, because building the window can run hooks that take the
      // same non-recursive mutex. No other window can slip in before the insert below, as windows
      // are created on the main thread alone.
      std::lock_guard lock(windows_mutex_);
      auto it = windows_.find(window_config.label);
      if (it != windows_.end() && !it->second->destroyed()) {
        return Result<Window*>::failure("a window labelled " + window_config.label +
                                        " already exists");
      }
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Scripts run in the order they are added, so the window's own init script comes last and can
    // rely on the core script.
    add_user_script(content, core_page_script(ipc_context_.bridge_token));
    if (opener_plugin_) add_user_script(content, opener_link_script());
    if (!window_config.init_script.empty()) add_user_script(content, window_config.init_script);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Without a GPU, accelerated compositing only adds a compositor start to
    // the first paint; the page needs no 3D or video layers.
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (::getenv("QUILLETT_WEB_CONSOLE")) {
      webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    }

    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content, "settings",
        settings, "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
    // The view keeps its own references to the content manager and the settings.
    g_object_unref(content);
    g_object_unref(settings);

    WindowHooks hooks;
    hooks.open_external = [this, label = window_config.label](const std::string& url) {
      // A link leaves the app only if the opener plugin is on and the configuration allows this
      // URL for this window's label. A refused or failed open is dropped silently.
      if (opener_plugin_ && config_.opener_allows(label, url)) (void)opener_.open_url(url);
    };
    hooks.destroyed = [this] { on_window_destroyed(); };
    auto window = std::make_unique<GtkWebWindow>(window_config, view, std::move(hooks));
    Window* raw = window.get();
    std::lock_guard lock(windows_mutex_);
    auto& slot = windows_[window_config.label];
    if (slot) graveyard_.push_back(std::move(slot));  // other threads may still hold it
    slot = std::move(window);
    return raw;
  }

  std::vector<GtkWebWindow*> live_windows() {
    std::lock_guard lock(windows_mutex_);
    // The snapshot lets callers use the windows without holding the lock. The pointers stay valid
    // because a closed window is kept in the map or the graveyard until the app itself is
    // destroyed.
    std::vector<GtkWebWindow*> live;
    for (const auto& [label, window] : windows_) {
      if (!window->destroyed()) live.push_back(window.get());
    }
    return live;
  }

  // The second launch's startup ID goes on the windows before the handler
  // presents them, so their mapping ends that launch's feedback and the window
  // manager sees the launch's time. Whatever the handler does, the launch ends.
  void answer_second_launch(const SecondInstanceMessage& message) {
    const std::string& id = message.startup_id;
    // Taken before the handler runs, so a window the handler creates is not counted in `shown`;
    // the launch is then ended by its ID below.
    const std::vector<GtkWebWindow*> windows = live_windows();
    if (!id.empty()) {
      for (GtkWebWindow* window : windows) window->adopt_startup_id(id);
    }
    if (on_second_instance_) on_second_instance_(*this, message.args, message.cwd);
    const bool shown = std::ranges::any_of(windows, [](GtkWebWindow* w) { return w->mapped(); });
    if (!id.empty() && !shown) gdk_notify_startup_complete_with_id(id.c_str());
    // A window is up now: this process's own start is over too, if it was not.
    if (shown) gdk_notify_startup_complete();
  }

  void on_window_destroyed() {
    // Teardown destroys the windows itself, and those closings must not ask for another exit.
    if (tearing_down_) return;
    bool any_alive = false;
    {
      std::lock_guard lock(windows_mutex_);
      for (const auto& [label, window] : windows_) any_alive = any_alive || !window->destroyed();
    }
    // Called after the lock is released, since the run handler may look up windows. It may also
    // prevent the exit, which leaves the app running without a window.
    if (!any_alive) handle_exit_request(0);
  }

  void emit_now(const std::string& event, const nlohmann::json& payload) {
    // Listeners are copied and called without the lock, so one of them may call listen or emit. A
    // listener added during this delivery first hears the next event.
    std::vector<EventListener> shell_listeners;
    {
      std::lock_guard lock(listeners_mutex_);
      auto it = listeners_.find(event);
      if (it != listeners_.end()) shell_listeners = it->second;
    }
    for (auto& listener : shell_listeners) listener(payload);

    // Bytes that are not valid UTF-8, as a file name can contain, become replacement characters;
    // the default handling would throw.
    std::string payload_text =
        payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::vector<WebKitWebView*> views;
    {
      std::lock_guard lock(windows_mutex_);
      for (const auto& [label, window] : windows_) {
        if (!window->destroyed()) views.push_back(window->web_view());
      }
    }
    // The calls are asynchronous and their results are not collected, so a page that fails or has
    // no shell object yet simply misses the event.
    for (WebKitWebView* view : views) {
      GVariantDict arguments;
      g_variant_dict_init(&arguments, nullptr);
      g_variant_dict_insert(&arguments, "event", "s", event.c_str());
      g_variant_dict_insert(&arguments, "payload", "s", payload_text.c_str());
      // Name and payload travel as arguments: nothing of them becomes script text.
      webkit_web_view_call_async_javascript_function(
          view,
          "const shell = globalThis.__quilletShell;"
          "if (shell) shell.__dispatch(event, JSON.parse(payload));",
          -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
    }
  }

  void fire_run_event(RunEvent event) {
    if (run_handler_) run_handler_(*this, event);
  }

  void handle_exit_request(int code) {
    // The first accepted exit wins: later requests neither reach the handler nor change the exit
    // code.
    if (exiting_) return;
    bool prevent = false;
    // `prevent` lives on this stack frame, so the handler must decide before it returns and must
    // not keep the pointer.
    RunEvent event{RunEvent::Kind::ExitRequested, code, &prevent};
    fire_run_event(event);
    if (prevent) {
      // If the flag stayed set, a later ordinary quit would start the app again.
      if (code == kRestartExitCode) restart_requested_ = false;
      return;
    }
    exiting_ = true;
    // The restart code is only an internal marker. A restart leaves with 0, and any other code,
    // such as 3, is passed on unchanged.
    exit_code_ = code == kRestartExitCode ? 0 : code;
    if (loop_ && g_main_loop_is_running(loop_)) {
      g_main_loop_quit(loop_);
    } else {
      quit_before_run_ = true;
    }
  }

  // Exit order after the loop: keep the clipboard, close the web views so
  // WebKit writes its storage, then give up the single-instance socket.
  void teardown() {
    tearing_down_ = true;
    clipboard_.store();
    std::vector<GtkWebWindow*> open;
    {
      std::lock_guard lock(windows_mutex_);
      // Pointers are gathered first and the windows destroyed outside the lock, because closing
      // one can lead back into code that takes windows_mutex_.
      for (auto& [label, window] : windows_) open.push_back(window.get());
    }
    for (auto* window : open) window->destroy_now();
    trays_.clear();
    session_hooks_.reset();
    if (context_) g_object_unref(context_);
    context_ = nullptr;
    // A relaunched process must not open WebKit's storage while ours still
    // writes it: wait for the helpers to end (they are reaped by GLib here).
    auto until = std::chrono::steady_clock::now() + kHelperExitLimit;
    while (std::chrono::steady_clock::now() < until && has_child_processes()) {
      // Runs pending GLib work without blocking, so child watches can reap helpers that have
      // ended. With nothing pending it sleeps 10 ms, which keeps the wait of up to 10 seconds from
      // spinning.
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10000);
    }
    // Released last, so that a new instance cannot take over the data folder while the helpers may
    // still be writing to it.
    if (single_instance_) single_instance_->release();
  }

  void relaunch() {
    std::error_code error;
    // The first argument may be relative or a bare name found through PATH, so the real path is
    // read from the kernel.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
      std::fprintf(stderr, "cannot restart: executable not found\n");
      return;
    }
    std::vector<std::string> argv_text = args_;
    if (argv_text.empty()) argv_text.push_back(exe.string());
    // The other arguments are kept: {"app", "--x"} run from /usr/bin becomes {"/usr/bin/app",
    // "--x"}.
    argv_text[0] = exe.string();
    std::vector<char*> argv;
    argv.reserve(argv_text.size() + 1);
    // These pointers go into the strings of argv_text, which must not be changed or freed before
    // the spawn; the null added after them ends the list.
    for (auto& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    GError* spawn_error = nullptr;
    // The first argument has to be a full path, as these flags do not search PATH. A failure is
    // only printed, since this process is leaving anyway.
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                       &spawn_error)) {
      std::fprintf(stderr, "cannot restart: %s\n", spawn_error->message);
      g_error_free(spawn_error);
    }
  }

  AppConfig config_;
  std::vector<std::string> args_;
  SecondInstanceHandler on_second_instance_;
  SetupHook setup_;
  IpcRouter router_;
  IpcSchemeContext ipc_context_;
  std::function<std::size_t(std::string_view)> body_limit_;
  bool opener_plugin_ = false;

  GtkClipboardService clipboard_;
  GioOpener opener_;
  XdgAutostart autostart_;
  SecretServiceCredentials credentials_;
  WorkerPool pool_;
  bool automation_;

  std::mutex data_dir_mutex_;
  std::optional<std::filesystem::path> data_dir_;

  // Our own reference, null before init and after teardown; create_window_now refuses to work in
  // both states.
  WebKitWebContext* context_ = nullptr;
  GDBusConnection* session_bus_ = nullptr;
  bool session_bus_checked_ = false;

  // Guards the window map and the graveyard. It is not recursive, so hooks, handlers and window
  // calls that may come back here run without it.
  mutable std::mutex windows_mutex_;
  std::map<std::string, std::unique_ptr<GtkWebWindow>> windows_;
  // Closed windows whose label was used again, kept so that pointers handed out earlier stay
  // valid.
  std::vector<std::unique_ptr<GtkWebWindow>> graveyard_;
  std::vector<std::unique_ptr<Tray>> trays_;
  std::unique_ptr<SessionHooks> session_hooks_;

  std::mutex listeners_mutex_;
  std::map<std::string, std::vector<EventListener>> listeners_;

  std::unique_ptr<SingleInstance> single_instance_;
  RunEventHandler run_handler_;
  // Exists only during run; handle_exit_request uses its absence to recognise an exit before the
  // loop.
  GMainLoop* loop_ = nullptr;
  bool quit_before_run_ = false;
  bool exiting_ = false;
  bool tearing_down_ = false;
  bool restart_requested_ = false;
  int exit_code_ = 0;
};

}  // namespace

Result<std::unique_ptr<App>> build_app(AppBuilder builder, AppConfig config,
                                       std::vector<std::string> args) {
  adopt_main_thread();

  // The single-instance check comes first: a second launch ends here, before
  // any display connection, window or tray icon exists.
  // Signals that ask to quit are caught from here on (if not already), so one
  // arriving during start-up takes the quit path instead of killing the process.
  hold_early_quit_signals();
  std::unique_ptr<SingleInstance> guard;
  // Without a second-instance handler no guard is started, and several instances can run side by
  // side.
  if (builder.on_second_instance) {
    SingleInstance::Role role;
    std::string unwritable_reason;
    const std::filesystem::path data_folder = data_home() / config.identifier;
    guard = SingleInstance::start(config.identifier, second_launch_message(args), data_folder, role,
                                  &unwritable_reason);
    // The running instance has taken the message, so this launch ends as a success; the two cases
    // below end with 1.
    if (role == SingleInstance::Role::Handed) {
      std::fflush(nullptr);
      std::exit(0);
    }
    if (role == SingleInstance::Role::Refused) {
      std::fputs(refused_launch_notice(config.display_name, config.identifier).c_str(), stderr);
      std::fflush(nullptr);
      std::exit(1);
    }
    if (role == SingleInstance::Role::Unwritable) {
      alert_unwritable_data_folder(
          config.display_name.empty() ? config.identifier : config.display_name, data_folder,
          unwritable_reason);
      std::fflush(nullptr);
      std::exit(1);
    }
  }

  // XWayland where present: native Wayland offers no positions or keep-above.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(nullptr, nullptr)) {
    return Result<std::unique_ptr<App>>::failure("cannot open a display");
  }

  auto app = std::make_unique<GtkApp>(std::move(builder), std::move(config), std::move(args));
  if (Status status = app->init(); !status) {
    return Result<std::unique_ptr<App>>::failure(status.error());
  }
  // Done after init, so that a second launch is answered by an app that has its web context, and
  // before setup. If init fails, the guard is dropped on return.
  app->adopt_single_instance(std::move(guard));
  // The main loop is not running yet, so work that setup posts waits until run_app.
  if (Status status = app->run_setup(); !status) {
    return Result<std::unique_ptr<App>>::failure(status.error());
  }
  return std::unique_ptr<App>(std::move(app));
}

int run_app(App& app, RunEventHandler on_run_event) {
  // The cast is unchecked: `app` must be one that build_app returned.
  return static_cast<GtkApp&>(app).run(std::move(on_run_event));
}

}  // namespace quillett::platform::gtk
