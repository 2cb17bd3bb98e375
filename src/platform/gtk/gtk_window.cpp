/*
 * Drives one top-level GTK window that holds a web view, and lets other threads control and query
 * it. Window operations pass through on_main or query, which move the work to the main thread and
 * refuse it once window_ is null. GTK and WebKit signals arrive in the static callbacks, which
 * update the remembered bounds, state bits and last press, then report to handler_ through fire.
 * Navigation stays within the origin of the configured URL, and the page is loaded again after a
 * crash or when a blank document takes its place. Destruction ends in on_destroy, which
 * disconnects the signals and clears both pointers.
 */
#include "platform/gtk/gtk_window.h"

#include <cstdio>
#include <utility>

#include "platform/gtk/desktop_theme.h"
#include "platform/gtk/focus_time.h"
#include "platform/gtk/main_thread.h"
#include "platform/gtk/paste_supplier.h"

namespace quillett::platform::gtk {

namespace {

const char* kExited = "the application has exited";
const char* kGone = "the window has been destroyed";

// Null and text without a scheme give false. GioOpener::open_url accepts the same four schemes, so
// one added here alone would still be refused there.
bool is_external_scheme(const char* uri) {
  if (!uri) return false;
  g_autofree char* scheme = g_uri_parse_scheme(uri);
  if (!scheme) return false;
  std::string s = scheme;
  for (auto& c : s) c = static_cast<char>(g_ascii_tolower(c));
  return s == "http" || s == "https" || s == "mailto" || s == "tel";
}

// The result is used as a prefix, so it must end in a slash; otherwise a host that merely begins
// with "localhost" would match too. In the example below, "://" is at 7, the search starts at 10
// and finds the slash at 19, so 20 characters are kept. A URL without a path gets the slash added,
// and one without "://" is returned unchanged.
std::string origin_of(const std::string& url) {
  // "quillet://localhost/index.html" -> "quillet://localhost/"
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return url;
  auto path = url.find('/', scheme_end + 3);
  return path == std::string::npos ? url + "/" : url.substr(0, path + 1);
}

}  // namespace

GtkWebWindow::GtkWebWindow(const WindowConfig& config, WebKitWebView* view, WindowHooks hooks)
    : label_(config.label),
      origin_prefix_(origin_of(config.url)),
      view_(view),
      hooks_(std::move(hooks)),
      min_size_(config.min_inner_size) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // GTK owns the first reference of a top-level window. This extra one keeps window_ valid through
  // its destruction, until on_destroy drops it.
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(config.inner_size.width),
                              static_cast<int>(config.inner_size.height));
  // Both pairs of remembered bounds start from the configuration, so the first configure-event
  // reports a change only where the real bounds differ from it.
  last_mapped_size_ = last_size_seen_ = config.inner_size;
  if (config.position) {
    gtk_window_move(window_, static_cast<int>(config.position->x),
                    static_cast<int>(config.position->y));
    last_mapped_position_ = last_position_seen_ = *config.position;
    placed_ = true;
  } else {
    // placed_ stays false here, which makes outer_position answer with centred_position until the
    // window is mapped or moved.
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  }
  apply_size_hints();

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  // The handlers are connected before the window is realized and shown below, so on_realize and
  // on_map also see the first of those signals.
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "realize", G_CALLBACK(on_realize), this);
  g_signal_connect(window_, "map", G_CALLBACK(on_map), this);
  gtk_widget_add_events(GTK_WIDGET(view_), GDK_BUTTON_PRESS_MASK);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_web_view_close), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  attach_paste_supplier(view_);

  // Realizing creates the GdkWindow even when the window is to start hidden, and on_realize can
  // then apply the window functions to it.
  gtk_widget_realize(GTK_WIDGET(window_));
  home_url_ = config.url;
  webkit_web_view_load_uri(view_, config.url.c_str());
  if (config.visible) gtk_widget_show(GTK_WIDGET(window_));
}

GtkWebWindow::~GtkWebWindow() {
  if (window_) destroy_now();
}

void GtkWebWindow::destroy_now() {
  if (!window_) return;
  // This emits "destroy", so on_destroy has run and window_ is null when the call returns. A
  // second call then does nothing.
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void GtkWebWindow::adopt_startup_id(const std::string& id) {
  if (window_) gtk_window_set_startup_id(window_, id.c_str());
}

bool GtkWebWindow::mapped() const {
  return window_ != nullptr && gtk_widget_get_mapped(GTK_WIDGET(window_));
}

// --- threading helpers ---------------------------------------------------

Status GtkWebWindow::on_main(std::function<Status()> fn) {
  // The check for window_ is made inside the closure, on the main thread, because the window may
  // be destroyed while the call is waiting. kGone thus means the closure ran without a window, and
  // kExited that it could not be run.
  return call_on_main<Status>(
      [&]() -> Status {
        if (!window_) return Status::failure(kGone);
        return fn();
      },
      Status::failure(kExited));
}

// The counterpart of on_main for reading a value, with the same two failures. Callers name T
// themselves, since it cannot be deduced from a lambda.
template <class T>
Result<T> GtkWebWindow::query(std::function<T()> fn) const {
  return call_on_main<Result<T>>(
      [&]() -> Result<T> {
        if (!window_) return Result<T>::failure(kGone);
        return Result<T>(fn());
      },
      Result<T>::failure(kExited));
}

// --- operations ----------------------------------------------------------

Status GtkWebWindow::show() {
  return on_main([this] {
    gtk_widget_show(GTK_WIDGET(window_));
    return Status::ok();
  });
}

Status GtkWebWindow::hide() {
  return on_main([this] {
    // This has to come before hiding, because remember_bounds ignores an unmapped window.
    remember_bounds();
    gtk_widget_hide(GTK_WIDGET(window_));
    return Status::ok();
  });
}

Status GtkWebWindow::set_focus() {
  return on_main([this] {
    // The timestamp goes with the request because window managers may refuse focus to one that
    // looks older than the user's latest action. The view is then focused so that keys reach the
    // page.
    gtk_window_present_with_time(window_, focus_timestamp(window_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return Status::ok();
  });
}

Status GtkWebWindow::minimize() {
  return on_main([this] {
    // Saved before iconifying, since remember_bounds returns early once the iconified bit is set
    // and outer_position needs the earlier place.
    remember_bounds();
    gtk_window_iconify(window_);
    return Status::ok();
  });
}

Status GtkWebWindow::unminimize() {
  return on_main([this] {
    gtk_window_deiconify(window_);
    return Status::ok();
  });
}

Status GtkWebWindow::unmaximize() {
  return on_main([this] {
    gtk_window_unmaximize(window_);
    return Status::ok();
  });
}

Status GtkWebWindow::toggle_maximize() {
  return on_main([this] {
    // A maximized window can be restored even when maximizable_ is false; only maximizing is held
    // back, and that case still returns ok.
    if (gtk_window_is_maximized(window_)) {
      gtk_window_unmaximize(window_);
    } else if (maximizable_) {
      gtk_window_maximize(window_);
    }
    return Status::ok();
  });
}

Status GtkWebWindow::set_fullscreen(bool on) {
  return on_main([this, on] {
    if (on) {
      gtk_window_fullscreen(window_);
    } else {
      gtk_window_unfullscreen(window_);
    }
    return Status::ok();
  });
}

Result<bool> GtkWebWindow::is_minimized() const {
  // state_ changes only when on_window_state receives an event, so the answer can lag behind a
  // call to minimize().
  return query<bool>([this] { return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; });
}

Result<bool> GtkWebWindow::is_maximized() const {
  return query<bool>([this] { return gtk_window_is_maximized(window_) != FALSE; });
}

Result<bool> GtkWebWindow::is_fullscreen() const {
  return query<bool>([this] { return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0; });
}

Result<bool> GtkWebWindow::is_visible() const {
  return query<bool>([this] { return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE; });
}

Result<bool> GtkWebWindow::has_been_shown() const {
  // Set when the window is first mapped and not reset by hide(), unlike the visibility that
  // is_visible reports.
  return query<bool>([this] { return shown_once_; });
}

Result<double> GtkWebWindow::scale_factor() const {
  return query<double>(
      [this] { return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window_))); });
}

Result<PhysicalPoint> GtkWebWindow::outer_position() const {
  return query<PhysicalPoint>([this] {
    double scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    // Later sources override earlier ones: first the remembered or expected place, then the normal
    // bounds of an iconified window, and last the live position if the window is mapped and not
    // iconified. The result is in physical pixels, so with a scale factor of 2 the point 100, 50
    // becomes 200, 100.
    LogicalPoint p = placed_ ? last_mapped_position_ : centred_position();
    // A window minimized while maximized answers with the place it had before it was maximized, if
    // one is known.
    if ((state_ & GDK_WINDOW_STATE_ICONIFIED) && last_normal_bounds_) {
      p = {last_normal_bounds_->x, last_normal_bounds_->y};
    }
    bool live =
        gtk_widget_get_mapped(GTK_WIDGET(window_)) && (state_ & GDK_WINDOW_STATE_ICONIFIED) == 0;
    if (live) {
      int x = 0, y = 0;
      gtk_window_get_position(window_, &x, &y);
      p = {static_cast<double>(x), static_cast<double>(y)};
    }
    return PhysicalPoint{p.x * scale, p.y * scale};
  });
}

Result<PhysicalSize> GtkWebWindow::inner_size() const {
  return query<PhysicalSize>([this] {
    double scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    int w = 0, h = 0;
    gtk_window_get_size(window_, &w, &h);
    return PhysicalSize{w * scale, h * scale};
  });
}

Status GtkWebWindow::set_min_size(std::optional<LogicalSize> size) {
  return on_main([this, size] {
    min_size_ = size;
    apply_size_hints();
    return Status::ok();
  });
}

Status GtkWebWindow::set_max_size(std::optional<LogicalSize> size) {
  return on_main([this, size] {
    max_size_ = size;
    apply_size_hints();
    return Status::ok();
  });
}

Status GtkWebWindow::set_size(LogicalSize size) {
  return on_main([this, size] {
    int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    // The default size serves a window that has not been shown yet, the resize one that has.
    gtk_window_set_default_size(window_, w, h);
    gtk_window_resize(window_, w, h);
    // Recorded as already seen, so on_configure fires no Resized event if the window gets exactly
    // this size.
    last_size_seen_ = size;
    if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) last_mapped_size_ = size;
    return Status::ok();
  });
}

Status GtkWebWindow::set_position(LogicalPoint position) {
  return on_main([this, position] {
    // Ends the centring that the constructor may have asked for, which would otherwise compete
    // with the move.
    gtk_window_set_position(window_, GTK_WIN_POS_NONE);
    gtk_window_move(window_, static_cast<int>(position.x), static_cast<int>(position.y));
    last_position_seen_ = position;
    placed_ = true;
    // While the window is mapped, on_configure records where it really lands. An unmapped one has
    // only the request to go by.
    if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) {
      last_mapped_position_ = position;
      pending_position_ = position;
    }
    return Status::ok();
  });
}

Status GtkWebWindow::set_maximizable(bool on) {
  return on_main([this, on] {
    maximizable_ = on;
    apply_functions();
    return Status::ok();
  });
}

Status GtkWebWindow::set_always_on_top(bool on) {
  return on_main([this, on] {
    gtk_window_set_keep_above(window_, on);
    return Status::ok();
  });
}

Status GtkWebWindow::set_theme(WindowTheme theme) {
  return on_main([theme] {
    // The default settings object is shared by the process, so the theme changes for its other
    // windows as well.
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return Status::failure("no GTK settings");
    // Following the desktop sets the preference it reads, so nothing is reset first.
    if (theme == WindowTheme::System) {
      follow_desktop_theme(true);
    } else {
      follow_desktop_theme(false);
      set_prefer_dark(theme == WindowTheme::Dark);
    }
    return Status::ok();
  });
}

Status GtkWebWindow::start_dragging() {
  return on_main([this] {
    // The window manager carries out the move and needs the button, root coordinates and time of a
    // real press, which on_button_press recorded.
    if (!last_press_) return Status::failure("no pointer press to drag from");
    gtk_window_begin_move_drag(window_, last_press_->button, last_press_->x_root,
                               last_press_->y_root, last_press_->time);
    return Status::ok();
  });
}

// Calls call_on_main directly because no window is needed, so it also works after this one is
// destroyed. The list is empty without a display or when the call cannot be run.
std::vector<MonitorInfo> GtkWebWindow::monitors() const {
  return call_on_main<std::vector<MonitorInfo>>(
      [] {
        std::vector<MonitorInfo> list;
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return list;
        int count = gdk_display_get_n_monitors(display);
        for (int k = 0; k < count; ++k) {
          GdkMonitor* monitor = gdk_display_get_monitor(display, k);
          GdkRectangle area;
          gdk_monitor_get_workarea(monitor, &area);
          list.push_back({{static_cast<double>(area.x), static_cast<double>(area.y),
                           static_cast<double>(area.width), static_cast<double>(area.height)},
                          static_cast<double>(gdk_monitor_get_scale_factor(monitor))});
        }
        return list;
      },
      {});
}

void GtkWebWindow::set_event_handler(WindowEventHandler handler) {
  // The handler is replaced on the main thread, where fire reads it, so the two cannot overlap and
  // no lock is needed.
  run_on_main_and_wait([&] { handler_ = std::move(handler); });
}

// --- main-thread internals -------------------------------------------------

void GtkWebWindow::fire(WindowEvent::Kind kind, bool* prevent_close) {
  // Only on_delete passes prevent_close. For the other events the pointer is null, so a handler
  // must look at the kind before writing through it.
  if (!handler_) return;
  WindowEvent event{kind, prevent_close};
  // The handler may replace itself; keep the running one alive.
  WindowEventHandler running = handler_;
  running(event);
}

void GtkWebWindow::apply_size_hints() {
  GdkGeometry geometry{};
  // GTK reads only the fields named in the mask. A limit that is not set is left out instead of
  // being sent as zero, and since each call replaces the earlier hints, clearing an optional lifts
  // its limit.
  int mask = 0;
  if (min_size_) {
    geometry.min_width = static_cast<int>(min_size_->width);
    geometry.min_height = static_cast<int>(min_size_->height);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (max_size_) {
    geometry.max_width = static_cast<int>(max_size_->width);
    geometry.max_height = static_cast<int>(max_size_->height);
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

void GtkWebWindow::apply_functions() {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // Before the window is realized there is nothing to set. on_realize and on_map call this again
  // and pick up the current maximizable_.
  if (!gdk_window) return;
  // With GDK_FUNC_ALL set, the other bits name what is taken away.
  int functions = GDK_FUNC_ALL;
  if (!maximizable_) functions |= GDK_FUNC_MAXIMIZE;
  gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(functions));
}

void GtkWebWindow::remember_bounds() {
  // Geometry is taken only while the window is mapped and not iconified; at other times the
  // earlier values stay as the answer.
  if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) return;
  if (state_ & GDK_WINDOW_STATE_ICONIFIED) return;
  int x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &w, &h);
  last_mapped_position_ = {static_cast<double>(x), static_cast<double>(y)};
  last_mapped_size_ = {static_cast<double>(w), static_cast<double>(h)};
  placed_ = true;
  // Once state_ shows maximized or fullscreen, the last mapped bounds still follow the window, but
  // the normal bounds keep the values from before.
  if (!(state_ & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))) {
    last_normal_bounds_ = LogicalRect{last_mapped_position_.x, last_mapped_position_.y,
                                      last_mapped_size_.width, last_mapped_size_.height};
  }
}

// Where GTK centres the window when it is first mapped: the middle of the
// work area of the monitor under the pointer.
LogicalPoint GtkWebWindow::centred_position() const {
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* monitor = nullptr;
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      int px = 0, py = 0;
      gdk_device_get_position(pointer, nullptr, &px, &py);
      monitor = gdk_display_get_monitor_at_point(display, px, py);
    }
  }
  // There may be no pointer device, and GDK may know no primary monitor, so the choice falls back
  // step by step to the first monitor and then to the remembered position.
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return last_mapped_position_;
  // With a work area starting at 0 and 1920 wide, a window 1001 wide is placed at 919 / 2 = 459. A
  // window wider than the area starts left of it: 800 and 1000 give -100.
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // A position in whole pixels: the halving is an integer division on purpose.
  const int x = area.x + (area.width - w) / 2;
  const int y = area.y + (area.height - h) / 2;
  return {static_cast<double>(x), static_cast<double>(y)};
}

gboolean GtkWebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkWebWindow*>(data);
  // The bounds are saved before the handler runs, as it may hide or destroy the window.
  self->remember_bounds();
  bool prevent = false;
  self->fire(WindowEvent::Kind::CloseRequested, &prevent);
  // TRUE stops GTK from destroying the window. FALSE lets it go on, which leads to on_destroy.
  return prevent ? TRUE : FALSE;
}

void GtkWebWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkWebWindow*>(data);
  if (!self->window_) return;
  GtkWindow* window = self->window_;
  // The signals are disconnected and the pointers cleared before anyone is told, so a handler that
  // calls back into the window gets kGone and cannot start a second teardown. After the destroyed
  // hook only the local pointer is used, to drop the reference taken in the constructor.
  g_signal_handlers_disconnect_by_data(self->view_, self);
  g_signal_handlers_disconnect_by_data(window, self);
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->destroyed_ = true;
  self->fire(WindowEvent::Kind::Destroyed);
  if (self->hooks_.destroyed) self->hooks_.destroyed();
  g_object_unref(window);
}

gboolean GtkWebWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<GtkWebWindow*>(data);
  if (!gtk_widget_get_mapped(GTK_WIDGET(self->window_))) return FALSE;
  int x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(self->window_, &x, &y);
  gtk_window_get_size(self->window_, &w, &h);
  LogicalPoint position{static_cast<double>(x), static_cast<double>(y)};
  LogicalSize size{static_cast<double>(w), static_cast<double>(h)};
  bool moved =
      position.x != self->last_position_seen_.x || position.y != self->last_position_seen_.y;
  bool resized =
      size.width != self->last_size_seen_.width || size.height != self->last_size_seen_.height;
  // The new values are stored before the events are fired, so a handler that moves or resizes the
  // window is compared against the current bounds. Configure events that change neither value fire
  // nothing.
  self->last_position_seen_ = position;
  self->last_size_seen_ = size;
  self->remember_bounds();
  if (moved) self->fire(WindowEvent::Kind::Moved);
  if (resized) self->fire(WindowEvent::Kind::Resized);
  // FALSE lets GTK's own handler run as well, which it needs to lay out the content after a
  // resize.
  return FALSE;
}

gboolean GtkWebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkWebWindow*>(data);
  // The event carries the complete set of state bits, not just the changed ones, so it simply
  // replaces the old value.
  self->state_ = event->new_window_state;
  return FALSE;
}

gboolean GtkWebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWebWindow*>(data)->fire(WindowEvent::Kind::Focused);
  return FALSE;
}

gboolean GtkWebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWebWindow*>(data)->fire(WindowEvent::Kind::Unfocused);
  return FALSE;
}

void GtkWebWindow::on_realize(GtkWidget*, gpointer data) {
  static_cast<GtkWebWindow*>(data)->apply_functions();
}

void GtkWebWindow::on_map(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkWebWindow*>(data);
  self->shown_once_ = true;
  self->apply_functions();
  // The request is emptied as it is read, so the move is repeated for one mapping only and does
  // not undo where the user later puts the window.
  if (auto position = std::exchange(self->pending_position_, std::nullopt)) {
    gtk_window_move(self->window_, static_cast<int>(position->x), static_cast<int>(position->y));
  }
}

gboolean GtkWebWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkWebWindow*>(data);
  // A double click also sends a separate double-press event, which is skipped so that the record
  // holds plain presses. Returning FALSE passes the click on to the page.
  if (event->type == GDK_BUTTON_PRESS) {
    self->last_press_ =
        ButtonPress{static_cast<int>(event->button), static_cast<int>(event->x_root),
                    static_cast<int>(event->y_root), event->time};
  }
  return FALSE;
}

gboolean GtkWebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<GtkWebWindow*>(data);
  // A response decision is not a navigation decision, so it must leave before the cast below.
  // FALSE gives it WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  std::string target = uri ? uri : "";

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // No second window is opened in any case; a link with an accepted scheme goes to the hook
    // instead. TRUE tells WebKit that the decision has been made.
    webkit_policy_decision_ignore(decision);
    if (is_external_scheme(uri) && self->hooks_.open_external) self->hooks_.open_external(target);
    return TRUE;
  }
  // Only our own pages (and the blank and blob documents they make) load in the window.
  bool own = target.starts_with(self->origin_prefix_) || target == "about:blank" ||
             target == "about:srcdoc" || target.starts_with("blob:" + self->origin_prefix_);
  // An outside address followed in the same window is just ignored; it is not handed to
  // open_external, which gets only requests for a new window.
  if (own) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

GtkWidget* GtkWebWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<GtkWebWindow*>(data);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  // A null uri fails the scheme test, so the hook is not given one. Returning null tells WebKit
  // that no view was created.
  if (is_external_scheme(uri) && self->hooks_.open_external) self->hooks_.open_external(uri);
  return nullptr;
}

void GtkWebWindow::on_web_view_close(WebKitWebView*, gpointer data) {
  // window.close() from the page or a driver closing its browsing context.
  auto* self = static_cast<GtkWebWindow*>(data);
  // Closing this way goes through "delete-event", so the handler can still prevent it as it can
  // for a close by the user.
  if (self->window_) gtk_window_close(self->window_);
}

void GtkWebWindow::reload_home() {
  if (view_ && !destroyed_.load() && !home_url_.empty()) {
    webkit_web_view_load_uri(view_, home_url_.c_str());
  }
}

void GtkWebWindow::on_web_process_terminated(WebKitWebView*,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
  auto* self = static_cast<GtkWebWindow*>(data);
  std::fprintf(stderr, "web process ended (reason %d)\n", static_cast<int>(reason));
  // Our own teardown ends it on purpose; a crash leaves a blank window unless reloaded.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // At most three reloads are allowed within 60 seconds, so a page that crashes on loading cannot
  // loop. Crashes at 0, 10 and 20 seconds each reload; a fourth at 30 finds three entries and
  // stops, while a fourth at 61 finds the first one expired and reloads. A refused reload is not
  // recorded.
  constexpr auto kWindow = std::chrono::seconds(60);
  constexpr std::size_t kMaxReloads = 3;
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(self->crash_reloads_, [&](auto at) { return now - at > kWindow; });
  if (self->crash_reloads_.size() >= kMaxReloads) return;
  self->crash_reloads_.push_back(now);
  self->reload_home();
}

void GtkWebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // The top frame shows only our own document: a blank one there would have no bridge.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  std::string_view shown = uri ? uri : "";
  // on_decide_policy lets blank documents through, so one that lands in the top frame is replaced
  // here.
  if (!shown.starts_with("about:")) return;
  auto* self = static_cast<GtkWebWindow*>(data);
  if (self->destroyed_.load() || self->home_url_.empty()) return;
  // Not from inside the signal: the load that is committing would win over it.
  struct Pending {
    // The window may be gone when the idle callback runs, so it gets a weak reference to the view
    // and its own copy of the URL, not self.
    GWeakRef view;
    std::string url;
  };
  auto* pending = new Pending{{}, self->home_url_};
  // A GWeakRef must stay at the address where it was initialised, so this is done only once the
  // struct is in its place on the heap.
  g_weak_ref_init(&pending->view, view);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer raw) {
        auto* pending = static_cast<Pending*>(raw);
        // This gives a strong reference, or null if the view has gone. It keeps the view alive
        // during the load and is released right after.
        if (gpointer alive = g_weak_ref_get(&pending->view)) {
          webkit_web_view_load_uri(WEBKIT_WEB_VIEW(alive), pending->url.c_str());
          g_object_unref(alive);
        }
        return G_SOURCE_REMOVE;
      },
      pending,
      [](gpointer raw) {
        // GLib calls this when the source is removed, even if the callback has not run, so the
        // struct is freed here and not in the callback.
        auto* pending = static_cast<Pending*>(raw);
        g_weak_ref_clear(&pending->view);
        delete pending;
      });
}

}  // namespace quillett::platform::gtk
