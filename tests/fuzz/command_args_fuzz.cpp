// A page request body decoded as the IPC scheme does (JSON, or raw bytes for
// an octet stream), then every named-argument decoder the commands use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_commands.h"
#include "fuzz_check.h"
#include "main/command_args.h"
#include "platform/request_body.h"

namespace {

using nlohmann::json;
using quillett::main::arg;
using quillett::main::arg_any;
using quillett::main::kMaxArgumentDepth;
using quillett::main::nesting_exceeds;
using quillett::platform::Bytes;
using quillett::platform::decode_request_body;
using quillett::platform::InvokeBody;

constexpr const char* kKeys[] = {"value", "text", "names", "flag", "settings", "payload", ""};

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void check_failure_text(const std::string& error, const char* key) {
  FUZZ_CHECK(starts_with(error, std::string("invalid args `") + key + "` for command `fuzz`: "));
}

template <class T>
void decode_as(const InvokeBody& body, const char* key, bool member_ok) {
  auto result = arg<T>(body, "fuzz", key);
  if (!result) check_failure_text(result.error(), key);
  // A type can only fit a member that was there and within the depth limit.
  if (result) FUZZ_CHECK(member_ok);
}

void decode_all(const InvokeBody& body) {
  for (const char* key : kKeys) {
    auto member = arg_any(body, "fuzz", key);
    const bool expected = !body.is_raw && body.json.is_object() && body.json.contains(key) &&
                          !nesting_exceeds(body.json.at(key), kMaxArgumentDepth);
    FUZZ_CHECK(member.is_ok() == expected);
    if (member) {
      // Within the limit, serialising and reading back is safe and exact.
      const json& value = member.value();
      auto again = json::parse(value.dump(), nullptr, false);
      FUZZ_CHECK(!again.is_discarded());
      FUZZ_CHECK(again == value);
    } else {
      check_failure_text(member.error(), key);
    }
    decode_as<std::string>(body, key, member.is_ok());
    decode_as<bool>(body, key, member.is_ok());
    decode_as<std::vector<std::string>>(body, key, member.is_ok());
    decode_as<quillett::ai::SaveSettings>(body, key, member.is_ok());
    decode_as<quillett::ai::RequestPayload>(body, key, member.is_ok());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, data + size);
  auto raw = decode_request_body("application/octet-stream", bytes, size % 2 == 1);
  FUZZ_CHECK(raw && raw->is_raw && raw->bytes == bytes);
  decode_all(raw.value());

  const bool parses = !json::parse(data, data + size, nullptr, false).is_discarded();
  for (const char* type : {"application/json", "text/plain;charset=utf-8", ""}) {
    auto body = decode_request_body(type, bytes, false);
    FUZZ_CHECK(body.is_ok() == (size == 0 || parses));
    if (!body) {
      FUZZ_CHECK(body.error() == "request body is not JSON");
      continue;
    }
    FUZZ_CHECK(!body->is_raw);
    if (size == 0) FUZZ_CHECK(body->json == json::object());
    if (type == std::string_view("application/json")) decode_all(body.value());
  }
  // A JSON body that reached its cap is never decoded.
  auto cut = decode_request_body("application/json", bytes, true);
  FUZZ_CHECK(!cut && cut.error() == "request body too large");
  return 0;
}
