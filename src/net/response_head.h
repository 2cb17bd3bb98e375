#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillett::net {

// Reads a response's header lines one at a time, as the transfer delivers
// them: the status of each "HTTP/" line (an interim 1xx head is forgotten),
// the location and the declared length of the final head.
class ResponseHead {
 public:
  // One line, with or without its CR LF. Returns true on the blank line that
  // ends a final (non-1xx) head.
  bool feed(std::string_view line);

  int status() const { return status_; }
  bool complete() const { return complete_; }
  // The raw location value when present and made only of tabs and visible ASCII.
  const std::optional<std::string>& location() const { return location_; }
  bool location_present() const { return location_present_; }
  // The content-length when it is one plain decimal number.
  std::optional<std::uint64_t> declared_length() const { return declared_length_; }

 private:
  void reset();
  int status_ = 0;
  bool complete_ = false;
  bool location_present_ = false;
  std::optional<std::string> location_;
  std::optional<std::uint64_t> declared_length_;
  bool chunked_ = false;
};

}  // namespace quillett::net
