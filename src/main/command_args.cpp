/*
 * Fetches one argument from a command's body and words the error when it cannot. A raw body, an
 * overly deep value and a missing key all end in the same text frame, which the typed arg template
 * also uses for decoder errors.
 */
#include "main/command_args.h"

#include <utility>
#include <vector>

namespace quillett::main {

// Key "theme" of command "set_theme" with reason "x" gives: invalid args `theme` for command
// `set_theme`: x
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

platform::Result<nlohmann::json> arg_any(const platform::InvokeBody& body, std::string_view command,
                                         std::string_view key) {
  using R = platform::Result<nlohmann::json>;
  if (body.is_raw) {
    std::string reason = "command ";
    reason += command;
    reason += " expected a value for key ";
    reason += key;
    reason += " but the IPC call used a bytes payload";
    return R::failure(invalid_args_text(command, key, reason));
  }
  if (body.json.is_object()) {
    auto it = body.json.find(std::string(key));
    if (it != body.json.end()) {
      // Copying and later serialising recurse, so depth is bounded before either.
      if (nesting_exceeds(*it, kMaxArgumentDepth)) {
        return R::failure(invalid_args_text(
            command, key, "nested deeper than " + std::to_string(kMaxArgumentDepth) + " levels"));
      }
      // Returns a copy and leaves the body intact, so a command can fetch several keys in turn.
      return R(*it);
    }
  }
  // A JSON body that is not an object, such as an array or null, also ends here.
  std::string reason = "command ";
  reason += command;
  reason += " missing required key ";
  reason += key;
  return R::failure(invalid_args_text(command, key, reason));
}

}  // namespace quillett::main
