#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ipc.h"
#include "platform/json_nesting.h"
#include "platform/result.h"

namespace quillett::main {

// The shell's own text for an argument that could not be decoded; it names
// the key and the command and ends with the reason.
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reason);

// How deeply arrays and objects may nest inside one argument.
inline constexpr std::size_t kMaxArgumentDepth = 128;

using platform::nesting_exceeds;

// The member `key` of the JSON body, present with any value (null included).
platform::Result<nlohmann::json> arg_any(const platform::InvokeBody& body, std::string_view command,
                                         std::string_view key);

// The member `key` decoded as T (std::string, bool, std::vector<std::string>,
// or a record with a from_json overload). The JSON decoder's message is the
// reason when the type does not fit.
template <class T>
platform::Result<T> arg(const platform::InvokeBody& body, std::string_view command,
                        std::string_view key) {
  auto member = arg_any(body, command, key);
  if (!member) return platform::Result<T>::failure(member.error());
  try {
    return platform::Result<T>(member.value().template get<T>());
  } catch (const nlohmann::json::exception& e) {
    return platform::Result<T>::failure(invalid_args_text(command, key, e.what()));
  }
}

}  // namespace quillett::main
