/*
 * Keeps one shared object per type in a type-erased map. The map has no lock of its own, so
 * registration has to be finished before other threads look anything up.
 */
#pragma once

#include <any>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace quillett::platform {

// Process-wide shared states, registered once at start and looked up by type.
class StateRegistry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> state) {
    // The key is T as deduced here: a state registered through a pointer to a derived class is not
    // found under its base.
    auto [it, inserted] = states_.emplace(std::type_index(typeid(T)), std::move(state));
    if (!inserted) throw std::logic_error("state registered twice");
  }

  template <class T>
  T& get() const {
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) throw std::logic_error("state not registered");
    // The temporary pointer ends with this statement; the reference stays valid because the map
    // still owns the object.
    return *std::static_pointer_cast<T>(it->second);
  }

  template <class T>
  std::shared_ptr<T> shared() const {
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace quillett::platform
