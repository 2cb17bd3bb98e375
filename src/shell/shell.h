#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace quillett::shell {

// What the window's close button does. Stored as its code; any code other
// than 1 and 2 acts as Tray.
enum class CloseBehavior : std::uint8_t { Tray = 0, Taskbar = 1, Quit = 2 };

// Whether the mini window hides after a copy. Any code other than 1 and 2
// acts as Hotkey.
enum class MiniHidePolicy : std::uint8_t { Hotkey = 0, Always = 1, Never = 2 };

struct ShellInner {
  // Quitting or relaunching; set once, never cleared.
  bool exiting = false;
  std::uint8_t close_behavior = 0;
  std::uint8_t mini_hide_policy = 0;
  // A tray host shows our item, as the tray last reported. Until it reports,
  // none is assumed: putting a window away then iconifies rather than hides it.
  bool tray_host = false;
};

// Process-wide shell flags under one mutex, held only to copy or change them.
class Shell {
 public:
  ShellInner read() const {
    std::lock_guard lock(mutex_);
    return inner_;
  }
  template <class Change>
  void update(Change&& change) {
    std::lock_guard lock(mutex_);
    change(inner_);
  }

 private:
  mutable std::mutex mutex_;
  ShellInner inner_;
};

inline CloseBehavior close_behavior_of(std::uint8_t code) {
  if (code == 1) return CloseBehavior::Taskbar;
  if (code == 2) return CloseBehavior::Quit;
  return CloseBehavior::Tray;
}

inline MiniHidePolicy mini_hide_policy_of(std::uint8_t code) {
  if (code == 1) return MiniHidePolicy::Always;
  if (code == 2) return MiniHidePolicy::Never;
  return MiniHidePolicy::Hotkey;
}

// The page's words, matched exactly ("Tray" is not a word).
inline std::optional<CloseBehavior> close_behavior_from_word(std::string_view word) {
  if (word == "tray") return CloseBehavior::Tray;
  if (word == "taskbar") return CloseBehavior::Taskbar;
  if (word == "quit") return CloseBehavior::Quit;
  return std::nullopt;
}

inline std::optional<MiniHidePolicy> mini_hide_policy_from_word(std::string_view word) {
  if (word == "hotkey") return MiniHidePolicy::Hotkey;
  if (word == "always") return MiniHidePolicy::Always;
  if (word == "never") return MiniHidePolicy::Never;
  return std::nullopt;
}

}  // namespace quillett::shell
