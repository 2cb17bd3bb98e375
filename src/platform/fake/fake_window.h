#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace quillett::platform::fake {

// Everything a FakeWindow knows about itself. Positions and sizes are
// physical, as the window system would report them.
struct FakeWindowState {
  bool visible = false;
  bool shown_once = false;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  bool focused = false;
  bool destroyed = false;
  double scale = 1;
  PhysicalPoint position{0, 0};
  PhysicalSize size{680, 620};
  std::optional<LogicalSize> min_size;
  std::optional<LogicalSize> max_size;
  bool maximizable = true;
  bool always_on_top = false;
  WindowTheme theme = WindowTheme::System;
  // Where the window goes back to when it is unmaximized.
  std::optional<LogicalRect> normal_bounds;
  std::vector<MonitorInfo> monitors;
};

// An in-memory window: it keeps its state like a real one would (showing,
// sizing, clamping to its minimum and maximum), records every changing call
// in order, can be told to fail any operation, and lets a test fire events.
// All methods may be called from any thread.
class FakeWindow : public Window {
 public:
  explicit FakeWindow(WindowConfig config);

  std::string label() const override;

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

  // --- test side ---
  const WindowConfig& config() const { return config_; }
  FakeWindowState state() const;
  void update(const std::function<void(FakeWindowState&)>& change);
  // Places the window at logical bounds under the current scale.
  void place(LogicalRect bounds);
  // Maximizes over `area`, remembering the bounds to restore.
  void maximize_over(LogicalRect area);

  // Changing calls in order, e.g. "show", "set_size 360x440",
  // "set_position 420,100", "set_max_size none", "set_always_on_top true".
  std::vector<std::string> calls() const;
  void clear_calls();
  // Makes the named operation (a call's first word, or a query's name such as
  // "is_visible" or "outer_position") fail with `error` until cleared.
  void fail(const std::string& operation, const std::string& error = "fake failure");
  void clear_failures();

  // Sends an event to the handler; for CloseRequested returns whether the
  // handler prevented the close.
  bool fire(WindowEvent::Kind kind);
  // The user closes the window: CloseRequested, then, unless prevented, the
  // window is destroyed and Destroyed is fired. True when it closed.
  bool request_close();

 private:
  Status record(const std::string& call, const std::string& operation,
                const std::function<void(FakeWindowState&)>& effect);
  std::optional<std::string> failure_of(const std::string& operation) const;
  template <class T>
  Result<T> query(const std::string& operation, T FakeWindowState::*field) const;
  void clamp_size(FakeWindowState& state) const;

  const WindowConfig config_;
  mutable std::mutex mutex_;
  FakeWindowState state_;
  std::vector<std::string> calls_;
  std::map<std::string, std::string> failures_;
  WindowEventHandler handler_;
};

}  // namespace quillett::platform::fake
