#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace quillett::platform::gtk {

struct SelectionRead {
  enum class Outcome { Read, TooLarge, Failed };
  Outcome outcome = Outcome::Failed;
  std::string bytes;  // with Read only
};

// Reads one target of an X selection over a connection of its own, learning the
// size before taking the bytes: an offer over `limit` bytes is refused without
// reading it (a large transfer stops as soon as it passes the limit). Blocks, so
// it runs off the main thread; `patience` bounds each wait for the owner.
SelectionRead read_x11_selection(const std::string& display_name, const char* selection,
                                 const char* target, std::size_t limit,
                                 std::chrono::milliseconds patience);

}  // namespace quillett::platform::gtk
