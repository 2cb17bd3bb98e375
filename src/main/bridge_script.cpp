/*
 * Fills the platform word into a copy of the page script, leaving the shared constant as it is.
 */
#include "main/bridge_script.h"

namespace quillett::main {

std::string bridge_script_for(std::string_view platform) {
  constexpr std::string_view placeholder = "__PLATFORM__";
  std::string script(kBridgeScript);
  // The search resumes after the inserted word, so a word containing the placeholder could not
  // cause an endless loop.
  for (auto at = script.find(placeholder); at != std::string::npos;
       at = script.find(placeholder, at + platform.size())) {
    script.replace(at, placeholder.size(), platform);
  }
  return script;
}

}  // namespace quillett::main
