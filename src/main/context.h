#pragma once

#include <optional>
#include <span>
#include <vector>

#include "main/generated.h"
#include "platform/config.h"
#include "platform/result.h"
#include "platform/services.h"

namespace quillett::main {

// The application's configuration from what the build embedded: identity,
// policy, permission table, icon, asset table and script hashes. Fails when
// the version does not read as a semantic version.
platform::Result<platform::AppConfig> build_generated_context();

// The window icon from the embedded sizes: 256 px when present, else the
// largest. None when there is no icon or its pixels do not decode.
std::optional<platform::Icon> pick_window_icon(std::span<const generated::IconImage> icons);

// Every embedded size that decodes, one icon a size, smallest first.
std::vector<platform::Icon> decode_window_icons(std::span<const generated::IconImage> icons);

}  // namespace quillett::main
