#pragma once

// What tools/generate.mjs writes into build/generated/ (assets.cpp and
// config_data.cpp) from page-dist/ and config/. Plain constant data; the
// context builder turns it into an AppConfig.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/config.h"

namespace quillett::generated {

struct Identity {
  std::string_view display_name;
  std::string_view version;  // parsed as a semantic version at start
  std::string_view identifier;
  std::string_view origin;
  bool global_api = true;
  std::string_view package_name;
  std::string_view description;
};

struct Grant {
  std::string_view kind;
  std::string_view operation;
};

struct CapabilityData {
  std::string_view identifier;
  std::span<const std::string_view> windows;
  bool local_content_only = true;
  std::span<const Grant> grants;
  std::span<const std::string_view> opener_schemes;
};

// One rendered size of the application icon: brotli-compressed RGBA pixels,
// rows top first, width == height == size.
struct IconImage {
  int size = 0;
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
};

// Hashes of one document's inline scripts, in document order.
struct DocumentHashes {
  std::string_view key;  // asset key, e.g. "/index.html"
  std::span<const std::string_view> hashes;
};

const Identity& identity();
// The configured policy: directives in order, separated by "; ".
std::string_view content_security_policy();
std::span<const CapabilityData> capabilities();
// Smallest size first.
std::span<const IconImage> icons();
std::span<const DocumentHashes> document_script_hashes();

// Every file of the built page, looked up by its exact URL path.
const platform::AssetTable& assets();

}  // namespace quillett::generated
