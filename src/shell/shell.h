#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace quillett::shell {

// What the window's close button does.
enum class CloseBehavior : std::uint8_t { Tray, Taskbar, Quit };

// Whether the mini window hides after a copy.
enum class MiniHidePolicy : std::uint8_t { Hotkey, Always, Never };

struct ShellInner {
  // Quitting or relaunching; set once, never cleared.
  bool exiting = false;
  CloseBehavior close_behavior = CloseBehavior::Tray;
  MiniHidePolicy mini_hide_policy = MiniHidePolicy::Hotkey;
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
