/*
 * Simulates a window in memory: changing calls go through record(), which logs them, looks for a
 * planned failure and then applies an effect to the state. Queries go through query(), which
 * checks failures in the same way but logs nothing. One mutex guards state, log, failures and
 * handler, and it is held while effects run. Events are the exception: the handler is called with
 * the mutex free, so it can use the window. Callers pass logical units, which are multiplied by
 * the current scale to give the physical values in the state.
 */
#include "platform/fake/fake_window.h"

#include <algorithm>
#include <sstream>

namespace quillett::platform::fake {

namespace {

// Default stream formatting keeps log entries short: 360.0 becomes "360" and 100.5 stays "100.5".
// It gives six significant digits, so larger numbers are rounded.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string size_text(std::optional<LogicalSize> size) {
  if (!size) return "none";
  return number(size->width) + "x" + number(size->height);
}

const char* bool_text(bool on) {
  return on ? "true" : "false";
}

const char* theme_text(WindowTheme theme) {
  switch (theme) {
    case WindowTheme::Light:
      return "light";
    case WindowTheme::Dark:
      return "dark";
    case WindowTheme::System:
      break;
  }
  return "system";
}

}  // namespace

// A window configured as visible counts as already shown. The logical size and position are copied
// without scaling, which fits because the scale starts at 1.
FakeWindow::FakeWindow(WindowConfig config) : config_(std::move(config)) {
  state_.visible = state_.shown_once = config_.visible;
  state_.size = {config_.inner_size.width, config_.inner_size.height};
  state_.min_size = config_.min_inner_size;
  if (config_.position) state_.position = {config_.position->x, config_.position->y};
}

std::string FakeWindow::label() const {
  return config_.label;
}

// The caller must hold mutex_, as this reads failures_ without locking.
std::optional<std::string> FakeWindow::failure_of(const std::string& operation) const {
  auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

// The limits are logical and the size is physical, so each limit is scaled first: at scale 2 a
// minimum of 360x440 keeps the size at 720x880 or more. The maximum is applied last and wins if
// the two conflict. It takes no lock, so effects can call it from inside record().
void FakeWindow::clamp_size(FakeWindowState& state) const {
  const double scale = state.scale;
  if (state.min_size) {
    state.size.width = std::max(state.size.width, state.min_size->width * scale);
    state.size.height = std::max(state.size.height, state.min_size->height * scale);
  }
  if (state.max_size) {
    state.size.width = std::min(state.size.width, state.max_size->width * scale);
    state.size.height = std::min(state.size.height, state.max_size->height * scale);
  }
}

Status FakeWindow::record(const std::string& call, const std::string& operation,
                          const std::function<void(FakeWindowState&)>& effect) {
  std::lock_guard lock(mutex_);
  // Logged before the failure check, so calls() also shows attempts that failed.
  calls_.push_back(call);
  if (auto error = failure_of(operation)) return Status::failure(*error);
  // Runs with mutex_ held; an effect that called a public locking method here would lock the same
  // mutex twice.
  effect(state_);
  return Status::ok();
}

Status FakeWindow::show() {
  // Nothing resets shown_once, so has_been_shown() stays true after hide().
  return record("show", "show", [](auto& s) { s.visible = s.shown_once = true; });
}

Status FakeWindow::hide() {
  return record("hide", "hide", [](auto& s) {
    s.visible = false;
    s.focused = false;
  });
}

Status FakeWindow::set_focus() {
  return record("set_focus", "set_focus", [](auto& s) { s.focused = true; });
}

Status FakeWindow::minimize() {
  return record("minimize", "minimize", [](auto& s) { s.minimized = true; });
}

Status FakeWindow::unminimize() {
  return record("unminimize", "unminimize", [](auto& s) { s.minimized = false; });
}

namespace {

// Converts the saved logical bounds with the present scale, not the one they were saved under:
// bounds at 100,50 sized 680x620 come back at scale 2 as 200,100 and 1360x1240. Without saved
// bounds only the flag changes. The bounds are dropped after use so that a later restore cannot
// apply them again.
void restore_normal(FakeWindowState& s) {
  s.maximized = false;
  if (!s.normal_bounds) return;
  s.position = {s.normal_bounds->x * s.scale, s.normal_bounds->y * s.scale};
  s.size = {s.normal_bounds->width * s.scale, s.normal_bounds->height * s.scale};
  s.normal_bounds.reset();
}

}  // namespace

Status FakeWindow::unmaximize() {
  return record("unmaximize", "unmaximize", [](auto& s) {
    // For a window that is not maximized the call is still logged and succeeds, but changes
    // nothing.
    if (s.maximized) restore_normal(s);
  });
}

Status FakeWindow::toggle_maximize() {
  return record("toggle_maximize", "toggle_maximize", [](auto& s) {
    if (s.maximized) {
      restore_normal(s);
    } else {
      // Sets the flag alone and leaves position and size as they are; maximize_over() is what
      // saves bounds and fills an area.
      s.maximized = true;
    }
  });
}

Status FakeWindow::set_fullscreen(bool on) {
  // The argument goes into the log text but not into the operation name, so fail("set_fullscreen")
  // covers both on and off.
  return record(std::string("set_fullscreen ") + bool_text(on), "set_fullscreen",
                [on](auto& s) { s.fullscreen = on; });
}

// The member pointer selects which state field to copy, so the queries share one locking and
// failure check.
template <class T>
Result<T> FakeWindow::query(const std::string& operation, T FakeWindowState::*field) const {
  std::lock_guard lock(mutex_);
  if (auto error = failure_of(operation)) return Result<T>::failure(*error);
  return state_.*field;
}

Result<bool> FakeWindow::is_minimized() const {
  return query("is_minimized", &FakeWindowState::minimized);
}

Result<bool> FakeWindow::is_maximized() const {
  return query("is_maximized", &FakeWindowState::maximized);
}

Result<bool> FakeWindow::is_fullscreen() const {
  return query("is_fullscreen", &FakeWindowState::fullscreen);
}

Result<bool> FakeWindow::is_visible() const {
  return query("is_visible", &FakeWindowState::visible);
}

Result<bool> FakeWindow::has_been_shown() const {
  return query("has_been_shown", &FakeWindowState::shown_once);
}

Result<double> FakeWindow::scale_factor() const {
  return query("scale_factor", &FakeWindowState::scale);
}

Result<PhysicalPoint> FakeWindow::outer_position() const {
  return query("outer_position", &FakeWindowState::position);
}

Result<PhysicalSize> FakeWindow::inner_size() const {
  return query("inner_size", &FakeWindowState::size);
}

Status FakeWindow::set_min_size(std::optional<LogicalSize> size) {
  return record("set_min_size " + size_text(size), "set_min_size", [this, size](auto& s) {
    // Stored before clamping so that the new limit takes effect at once. Passing no size lifts the
    // limit but does not undo an earlier clamp.
    s.min_size = size;
    clamp_size(s);
  });
}

Status FakeWindow::set_max_size(std::optional<LogicalSize> size) {
  return record("set_max_size " + size_text(size), "set_max_size", [this, size](auto& s) {
    s.max_size = size;
    clamp_size(s);
  });
}

Status FakeWindow::set_size(LogicalSize size) {
  return record("set_size " + size_text(size), "set_size", [this, size](auto& s) {
    // Scaled before clamping, because clamp_size() expects a physical size: 360x440 at scale 1.5
    // becomes 540x660.
    s.size = {size.width * s.scale, size.height * s.scale};
    clamp_size(s);
  });
}

Status FakeWindow::set_position(LogicalPoint position) {
  return record("set_position " + number(position.x) + "," + number(position.y), "set_position",
                [position](auto& s) {
                  s.position = {position.x * s.scale, position.y * s.scale};
                });
}

Status FakeWindow::set_maximizable(bool on) {
  return record(std::string("set_maximizable ") + bool_text(on), "set_maximizable",
                [on](auto& s) { s.maximizable = on; });
}

Status FakeWindow::set_always_on_top(bool on) {
  return record(std::string("set_always_on_top ") + bool_text(on), "set_always_on_top",
                [on](auto& s) { s.always_on_top = on; });
}

Status FakeWindow::set_theme(WindowTheme theme) {
  return record(std::string("set_theme ") + theme_text(theme), "set_theme",
                [theme](auto& s) { s.theme = theme; });
}

Status FakeWindow::start_dragging() {
  return record("start_dragging", "start_dragging", [](auto&) {});
}

std::vector<MonitorInfo> FakeWindow::monitors() const {
  std::lock_guard lock(mutex_);
  // The return type has no room for an error, so a planned failure appears as an empty list and
  // its text is lost.
  if (failure_of("monitors")) return {};
  return state_.monitors;
}

void FakeWindow::set_event_handler(WindowEventHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

FakeWindowState FakeWindow::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void FakeWindow::update(const std::function<void(FakeWindowState&)>& change) {
  std::lock_guard lock(mutex_);
  // The change runs under the lock and must not call back into the window. It is neither logged
  // nor clamped, which also holds for place() and maximize_over().
  change(state_);
}

void FakeWindow::place(LogicalRect bounds) {
  update([&](FakeWindowState& s) {
    s.position = {bounds.x * s.scale, bounds.y * s.scale};
    s.size = {bounds.width * s.scale, bounds.height * s.scale};
  });
}

void FakeWindow::maximize_over(LogicalRect area) {
  update([&](FakeWindowState& s) {
    // Saved before position and size are overwritten below. At scale 2, a window at 200,100 sized
    // 1360x1240 is remembered as 100,50 and 680x620.
    s.normal_bounds = LogicalRect{s.position.x / s.scale, s.position.y / s.scale,
                                  s.size.width / s.scale, s.size.height / s.scale};
    s.maximized = true;
    s.position = {area.x * s.scale, area.y * s.scale};
    s.size = {area.width * s.scale, area.height * s.scale};
  });
}

std::vector<std::string> FakeWindow::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeWindow::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void FakeWindow::fail(const std::string& operation, const std::string& error) {
  std::lock_guard lock(mutex_);
  failures_[operation] = error;
}

void FakeWindow::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

bool FakeWindow::fire(WindowEvent::Kind kind) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock and called after its release, so the handler may query the window or
    // even replace itself.
    handler = handler_;
  }
  bool prevented = false;
  // Only CloseRequested carries a pointer to the answer; for other kinds it is null and fire()
  // returns false.
  WindowEvent event{kind, kind == WindowEvent::Kind::CloseRequested ? &prevented : nullptr};
  if (handler) handler(event);
  return prevented;
}

bool FakeWindow::request_close() {
  if (fire(WindowEvent::Kind::CloseRequested)) return false;
  // The state changes before Destroyed is fired, so a handler that looks at the window then finds
  // it hidden and destroyed.
  update([](FakeWindowState& s) {
    s.destroyed = true;
    s.visible = false;
  });
  fire(WindowEvent::Kind::Destroyed);
  return true;
}

}  // namespace quillett::platform::fake
