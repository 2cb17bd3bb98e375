#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillett::site_icon {

// The value of attribute `name` in a tag: found in lower_tag (the tag with
// only A-Z lower-cased), cut from tag at the same positions. Only a quoted,
// terminated value counts.
std::optional<std::string> html_attr_value(std::string_view tag, std::string_view lower_tag,
                                           std::string_view name);

// The href of every <link> tag of the page whose rel has the word "icon" and
// whose href (before any "?") does not end in ".svg", in page order.
std::vector<std::string> icon_link_hrefs(std::string_view page);

// The image type told by the first bytes (png, x-icon, jpeg, gif, webp).
std::optional<std::string> sniff_image_type(std::span<const std::uint8_t> bytes);

// "data:" + type + ";base64," + the bytes in standard base64.
std::string data_url(std::string_view type, std::span<const std::uint8_t> bytes);

}  // namespace quillett::site_icon
