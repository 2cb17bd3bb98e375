#pragma once

#include <string>
#include <string_view>

namespace quillett::site_icon {

// The host as fetched: trimmed, lower case, one trailing dot dropped, 4 to 253
// bytes of at least two letter-digit-hyphen labels with an alphabetic last
// label of two or more letters. Empty for anything else (IP numbers included).
std::string normalize_site_host(std::string_view host);

// The last two labels, or three when the last two are a two-label public suffix.
std::string registrable_domain(std::string_view host);

}  // namespace quillett::site_icon
