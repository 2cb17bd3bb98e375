// The second launch's message as the running instance receives it from the socket.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/single_instance_message.h"

namespace {

using namespace quillett::platform;

void check_part(const std::string& part) {
  FUZZ_CHECK(part.find('|') == std::string::npos && part.find('\0') == std::string::npos);
  FUZZ_CHECK(sanitize_utf8(part) == part);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  SecondInstanceMessage message = decode_second_instance_message(bytes);
  check_part(message.cwd);
  for (const auto& arg : message.args) check_part(arg);

  // Parts made of what can travel (valid UTF-8 without "|" or NUL) come back as sent.
  std::string clean;
  for (char c : sanitize_utf8(bytes)) {
    if (c != '|' && c != '\0') clean += c;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t next = clean.find('\n', start);
    parts.push_back(clean.substr(start, next == std::string::npos ? next : next - start));
    if (next == std::string::npos) break;
    start = next + 1;
  }
  if (parts.size() < 2) return 0;
  std::string cwd = parts.front();
  std::vector<std::string> args(parts.begin() + 1, parts.end());
  SecondInstanceMessage back =
      decode_second_instance_message(encode_second_instance_message(cwd, args));
  FUZZ_CHECK(back.cwd == cwd && back.args == args);
  return 0;
}
