#pragma once

#include <string>
#include <string_view>

namespace quillett::main {

// The page's desktop bridge script (src/main/bridge.js), with one
// "__PLATFORM__" placeholder for the platform word.
extern const std::string_view kBridgeScript;

// The script with every "__PLATFORM__" replaced by `platform`.
std::string bridge_script_for(std::string_view platform);

}  // namespace quillett::main
