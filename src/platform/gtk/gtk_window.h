#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/window.h"

namespace quillett::platform::gtk {

// What a window needs from the application that owns it.
struct WindowHooks {
  // A link or window.open() meant for a new window (http, https, mailto, tel).
  std::function<void(const std::string& url)> open_external;
  // The window has been destroyed (main thread).
  std::function<void()> destroyed;
};

// A GtkWindow holding one WebKitWebView. Created and destroyed on the main
// thread; every Window method may be called from any thread.
class GtkWebWindow final : public Window {
 public:
  // Takes a floating/new reference of `view` and shows `config.url` in it.
  GtkWebWindow(const WindowConfig& config, WebKitWebView* view, WindowHooks hooks);
  ~GtkWebWindow() override;

  std::string label() const override { return label_; }
  WebKitWebView* web_view() const { return view_; }
  bool destroyed() const { return destroyed_.load(); }

  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status minimize() override;
  Status unminimize() override;
  Status unmaximize() override;
  Status toggle_maximize() override;
  Status set_fullscreen(bool on) override;

  Result<bool> is_minimized() const override;
  Result<bool> is_maximized() const override;
  Result<bool> is_fullscreen() const override;
  Result<bool> is_visible() const override;
  Result<bool> has_been_shown() const override;

  Result<double> scale_factor() const override;
  Result<PhysicalPoint> outer_position() const override;
  Result<PhysicalSize> inner_size() const override;

  Status set_min_size(std::optional<LogicalSize> size) override;
  Status set_max_size(std::optional<LogicalSize> size) override;
  Status set_size(LogicalSize size) override;
  Status set_position(LogicalPoint position) override;
  Status set_maximizable(bool on) override;
  Status set_always_on_top(bool on) override;
  Status set_theme(WindowTheme theme) override;

  Status start_dragging() override;

  std::vector<MonitorInfo> monitors() const override;

  void set_event_handler(WindowEventHandler handler) override;

  // Main thread: destroys the GTK window (and with it the web view).
  void destroy_now();
  // Main thread: the startup ID of a launch this window answers. GTK ends that
  // launch's feedback when the window maps with it, at once if it is mapped.
  void adopt_startup_id(const std::string& id);
  // Main thread: whether the window is mapped (shown, iconified included).
  bool mapped() const;

 private:
  struct ButtonPress {
    int button = 0;
    int x_root = 0;
    int y_root = 0;
    guint32 time = 0;
  };

  Status on_main(std::function<Status()> fn);
  template <class T>
  Result<T> query(std::function<T()> fn) const;

  void fire(WindowEvent::Kind kind, bool* prevent_close = nullptr);
  void apply_size_hints();
  void apply_functions();
  void remember_bounds();
  LogicalPoint centred_position() const;

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static void on_realize(GtkWidget*, gpointer self);
  static void on_map(GtkWidget*, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_web_view_close(WebKitWebView*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  // Loads the window's own document again, so the page and its bridge come back.
  void reload_home();

  std::string label_;
  std::string origin_prefix_;
  std::string home_url_;
  // When the web process last crashed; repeated crashes in a short time stop the reloads.
  std::vector<std::chrono::steady_clock::time_point> crash_reloads_;
  GtkWindow* window_ = nullptr;  // main thread only
  std::atomic<bool> destroyed_{false};
  WebKitWebView* view_ = nullptr;
  WindowHooks hooks_;
  WindowEventHandler handler_;

  // Main-thread state.
  std::optional<LogicalSize> min_size_;
  std::optional<LogicalSize> max_size_;
  bool maximizable_ = true;
  GdkWindowState state_ = GdkWindowState(0);
  std::optional<ButtonPress> last_press_;
  // A move asked for while unmapped: the window manager may place a window
  // on its own when it is mapped again, so the move is repeated then.
  std::optional<LogicalPoint> pending_position_;
  // False while the window has neither been mapped nor been given a place:
  // it is still to be centred, and its position is where centring puts it.
  bool placed_ = false;
  bool shown_once_ = false;
  // X11 reports no real position for an unmapped window: answer the last
  // position seen while mapped (or the requested one).
  LogicalPoint last_mapped_position_;
  LogicalSize last_mapped_size_;
  LogicalPoint last_position_seen_;
  LogicalSize last_size_seen_;
  std::optional<LogicalRect> last_normal_bounds_;
};

}  // namespace quillett::platform::gtk
