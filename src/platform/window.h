#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/result.h"

namespace quillett::platform {

enum class WindowTheme { Light, Dark, System };

struct WindowEvent {
  enum class Kind { CloseRequested, Moved, Resized, Focused, Unfocused, Destroyed };
  Kind kind;
  // Only meaningful for CloseRequested: set by the handler to keep the window.
  bool* prevent_close = nullptr;
};

using WindowEventHandler = std::function<void(const WindowEvent&)>;

// One top-level web-view window. Every method may be called from any thread:
// the backend carries the call to the main thread (and waits for the answer
// when it returns one). Queries answer the last known state.
class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  virtual Status minimize() = 0;
  virtual Status unminimize() = 0;
  virtual Status unmaximize() = 0;
  virtual Status toggle_maximize() = 0;
  virtual Status set_fullscreen(bool on) = 0;

  virtual Result<bool> is_minimized() const = 0;
  virtual Result<bool> is_maximized() const = 0;
  virtual Result<bool> is_fullscreen() const = 0;
  virtual Result<bool> is_visible() const = 0;
  // Whether the window has been shown at least once since it was created.
  virtual Result<bool> has_been_shown() const = 0;

  virtual Result<double> scale_factor() const = 0;
  virtual Result<PhysicalPoint> outer_position() const = 0;
  virtual Result<PhysicalSize> inner_size() const = 0;

  virtual Status set_min_size(std::optional<LogicalSize> size) = 0;
  virtual Status set_max_size(std::optional<LogicalSize> size) = 0;
  virtual Status set_size(LogicalSize size) = 0;
  virtual Status set_position(LogicalPoint position) = 0;
  virtual Status set_maximizable(bool on) = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status set_theme(WindowTheme theme) = 0;

  // Starts a move by the pointer, from the last button press on the web view.
  virtual Status start_dragging() = 0;

  virtual std::vector<MonitorInfo> monitors() const = 0;

  // Replaces the handler of this window's events (called on the main thread).
  virtual void set_event_handler(WindowEventHandler handler) = 0;
};

// What the setup code asks for when it creates the window.
struct WindowConfig {
  std::string label;
  std::string url;  // e.g. "quillet://localhost/index.html"
  std::string title;
  std::string init_script;  // top frame, document start, every load
  bool visible = false;
  LogicalSize inner_size{680, 620};
  std::optional<LogicalPoint> position;  // none: centred
  std::optional<LogicalSize> min_inner_size;
};

}  // namespace quillett::platform
