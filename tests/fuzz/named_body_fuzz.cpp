// A raw upload with its x-backup-name header: the first byte picks the rule
// and whether the body is raw, the text up to the first newline is the header
// value, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backup/named_body.h"
#include "fuzz_check.h"

namespace {

using namespace quillett::backup;
using quillett::platform::Headers;
using quillett::platform::InvokeBody;

constexpr std::size_t kLimit = 256;

bool printable(std::string_view text) {
  for (unsigned char c : text) {
    if (c != 0x09 && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t newline = rest.find('\n');
  std::string value(rest.substr(0, newline));
  std::string_view payload = newline == std::string_view::npos ? "" : rest.substr(newline + 1);

  Headers headers;
  if (mode & 4) headers[std::string(kBackupNameHeader)] = value;
  const std::string header = header_text(headers, kBackupNameHeader);
  FUZZ_CHECK(header.empty() || (header == value && printable(header)));

  NameRule rule = mode & 1 ? is_image_file_name : is_auto_backup_name;
  const bool raw = mode & 2;
  InvokeBody body = raw ? InvokeBody::from_bytes({payload.begin(), payload.end()})
                        : InvokeBody::from_json(std::string(payload));
  NamedBody taken = take_named_body(std::move(body), headers, kLimit, rule);

  const bool fits = raw && !payload.empty() && payload.size() <= kLimit;
  if (taken.error.empty()) {
    FUZZ_CHECK(fits && rule(header));
    FUZZ_CHECK(taken.name == header && rule(taken.name));
    FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(taken.bytes.data()),
                                taken.bytes.size()) == payload);
  } else {
    FUZZ_CHECK(taken.error == "input" || taken.error == "too-large" || taken.error == "name");
    FUZZ_CHECK(taken.name.empty() && taken.bytes.empty());
    FUZZ_CHECK(!fits || !rule(header));
  }
  // A name that passes either rule is a plain file name.
  if (is_auto_backup_name(value) || is_image_file_name(value)) {
    FUZZ_CHECK(value.find('/') == std::string::npos && value.find("..") == std::string::npos &&
               printable(value));
  }
  return 0;
}
