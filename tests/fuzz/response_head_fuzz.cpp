// Header lines of a response as the transfer delivers them, one per "\n".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "net/response_head.h"

namespace {

bool visible_or_tab(std::string_view text) {
  for (unsigned char c : text) {
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quillett::net::ResponseHead head;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, end - start);
    start = end;

    const bool was_complete = head.complete();
    const int status = head.status();
    const std::optional<std::string> location = head.location();
    const auto length = head.declared_length();
    const bool ended = head.feed(line);

    if (ended) FUZZ_CHECK(!was_complete && head.complete());
    // Any three digits count as a status, but only a final one ends a head.
    if (head.complete())
      FUZZ_CHECK(head.status() > 0 && (head.status() < 100 || head.status() >= 200));
    FUZZ_CHECK(head.status() >= 0 && head.status() <= 999);
    if (head.location()) FUZZ_CHECK(head.location_present() && visible_or_tab(*head.location()));
    // Once the final head is in, only a new status line changes anything.
    if (was_complete && !line.starts_with("HTTP/")) {
      FUZZ_CHECK(!ended && head.complete() && head.status() == status);
      FUZZ_CHECK(head.location() == location && head.declared_length() == length);
    }
  }
  return 0;
}
