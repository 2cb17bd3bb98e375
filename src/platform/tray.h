#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/services.h"

namespace quillett::platform {

struct TrayMenuEntry {
  std::string id;  // empty for a separator
  std::string label;
  bool separator = false;
};

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick };
  enum class Button { Left, Right, Middle };
  Kind kind = Kind::Click;
  Button button = Button::Left;
};

struct TrayConfig {
  std::string id;
  std::string tooltip;
  std::vector<TrayMenuEntry> menu;
  bool menu_on_left_click = false;
  std::optional<Icon> icon;
  std::function<void(const std::string& item_id)> on_menu;  // main thread
  std::function<void(const TrayIconEvent&)> on_icon;        // main thread
  // Main thread: whether a tray host shows the item, once that is known and
  // again on every change.
  std::function<void(bool available)> on_host_change;
};

class Tray {
 public:
  virtual ~Tray() = default;
  // True while a tray host shows our item; without one the item is invisible.
  virtual bool host_available() const = 0;
  virtual Status set_tooltip(const std::string& text) = 0;
};

}  // namespace quillett::platform
