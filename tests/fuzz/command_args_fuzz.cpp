// A page request body as the IPC scheme reads it (JSON, or raw bytes), then
// every named-argument decoder the commands use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_commands.h"
#include "fuzz_check.h"
#include "main/command_args.h"

namespace {

using nlohmann::json;
using quillett::main::arg;
using quillett::main::arg_any;
using quillett::main::kMaxArgumentDepth;
using quillett::main::nesting_exceeds;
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
  decode_all(InvokeBody::from_bytes({data, data + size}));
  auto value = json::parse(data, data + size, nullptr, false);
  if (value.is_discarded()) return 0;
  decode_all(InvokeBody::from_json(std::move(value)));
  return 0;
}
