/*
 * Turns the constant data embedded by the build into the AppConfig the shell starts from. The
 * version is parsed first, as a bad one is the only failure reported to the caller; after that,
 * text is copied into owned strings and the asset table is linked by pointer. Icons that are out
 * of range or do not decode are left out and the build goes on. Both icon functions filter by size
 * before they call the shared decoder.
 */
#include "main/context.h"

#include <brotli/decode.h>

#include <algorithm>
#include <string>

namespace quillett::main {

namespace {

constexpr int kPreferredIconSize = 256;

std::vector<std::string> to_strings(std::span<const std::string_view> views) {
  return {views.begin(), views.end()};
}

platform::Capability to_capability(const generated::CapabilityData& data) {
  platform::Capability capability;
  capability.identifier = std::string(data.identifier);
  capability.windows = to_strings(data.windows);
  capability.local_content_only = data.local_content_only;
  capability.grants.reserve(data.grants.size());
  for (const auto& grant : data.grants) {
    capability.grants.push_back({std::string(grant.kind), std::string(grant.operation)});
  }
  capability.opener_schemes = to_strings(data.opener_schemes);
  return capability;
}

bool usable_size(const generated::IconImage& image) {
  // The upper bound caps one decoded icon at 4096 * 4096 * 4 bytes, 64 MiB. decode_icon does not
  // check the size itself, so callers test it here first: a negative size would turn into a huge
  // allocation.
  return image.size > 0 && image.size <= 4096;
}

// The square RGBA pixels of one embedded size; none when they do not decode to
// exactly that size.
std::optional<platform::Icon> decode_icon(const generated::IconImage& image) {
  platform::Icon icon;
  icon.width = image.size;
  icon.height = image.size;
  const std::size_t expected = static_cast<std::size_t>(image.size) * image.size * 4;
  icon.rgba.resize(expected);
  // Holds the buffer's capacity on entry and the bytes written on return. Too many pixels make the
  // call fail, but too few still succeed, hence the second test: size 16 must give exactly 1024
  // bytes.
  std::size_t decoded = expected;
  if (BrotliDecoderDecompress(image.length, image.data, &decoded, icon.rgba.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != expected) {
    return std::nullopt;
  }
  return icon;
}

}  // namespace

std::optional<platform::Icon> pick_window_icon(std::span<const generated::IconImage> icons) {
  const generated::IconImage* best = nullptr;
  for (const auto& icon : icons) {
    if (!usable_size(icon)) continue;
    // From 16, 256 and 512 this takes 16, then 256, and then refuses 512; from 16, 128 and 512 it
    // ends at 512. The choice is made before decoding, so no other size is tried when the chosen
    // one fails.
    if (best == nullptr || icon.size == kPreferredIconSize ||
        (best->size != kPreferredIconSize && icon.size > best->size)) {
      best = &icon;
    }
  }
  if (best == nullptr) return std::nullopt;
  return decode_icon(*best);
}

std::vector<platform::Icon> decode_window_icons(std::span<const generated::IconImage> icons) {
  std::vector<platform::Icon> decoded;
  for (const auto& image : icons) {
    if (!usable_size(image)) continue;
    // Only icons that decoded count as known, so a second image of the same size still gets its
    // turn when the first one failed.
    const bool known = std::ranges::any_of(
        decoded, [&](const platform::Icon& icon) { return icon.width == image.size; });
    if (known) continue;
    if (auto icon = decode_icon(image)) decoded.push_back(std::move(*icon));
  }
  std::ranges::sort(decoded, {}, &platform::Icon::width);
  return decoded;
}

platform::Result<platform::AppConfig> build_generated_context() {
  const generated::Identity& identity = generated::identity();
  auto version = platform::parse_semver(identity.version);
  if (!version) return platform::Result<platform::AppConfig>::failure(version.error());

  platform::AppConfig config;
  config.display_name = std::string(identity.display_name);
  config.version = version.value();
  config.identifier = std::string(identity.identifier);
  config.csp = std::string(generated::content_security_policy());
  config.origin = std::string(identity.origin);
  config.global_api = identity.global_api;
  config.package = {
      .product_name = config.display_name,
      .version = std::string(identity.version),
      .description = std::string(identity.description),
      .crate_name = std::string(identity.package_name),
  };
  config.default_window_icon = pick_window_icon(generated::icons());
  config.window_icons = decode_window_icons(generated::icons());
  for (const auto& capability : generated::capabilities()) {
    config.capabilities.push_back(to_capability(capability));
  }
  // Only the address is kept, so the table has to outlive every use of the config.
  config.assets = &generated::assets();
  // The shell injects its own scripts as user scripts, not inline <script>
  // elements, so no global hashes are needed.
  for (const auto& document : generated::document_script_hashes()) {
    config.document_script_hashes.emplace_back(std::string(document.key),
                                               to_strings(document.hashes));
  }
  return config;
}

}  // namespace quillett::main
