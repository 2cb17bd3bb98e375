// A site's home page searched for icon links, and fetched bytes typed and
// turned into a data URL.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "site_icon/icon_page.h"

namespace {

using namespace quillett::site_icon;

// Folds only A to Z and leaves other bytes as they are, so the result keeps the length and offsets
// of the input.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Collects six bits per character and emits a byte once eight are held. "TWE=" gives 'M' after two
// characters (12 bits, 4 left) and 'a' after the third (10 bits, 2 left); the rest is padding.
std::vector<std::uint8_t> base64_decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    int v = value(c);
    FUZZ_CHECK(v >= 0);
    // Bits already emitted are not cleared: they move up and fall off the unsigned word, and the
    // cast to uint8_t drops what is left of them.
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view page(reinterpret_cast<const char*>(data), size);
  for (const std::string& href : icon_link_hrefs(page)) {
    FUZZ_CHECK(page.find(href) != std::string_view::npos);
    // The query is cut off first, so "/a.SVG?v=2" is tested as "/a.svg"; without a "?" the npos
    // keeps the whole href.
    FUZZ_CHECK(!lower(std::string_view(href).substr(0, href.find('?'))).ends_with(".svg"));
  }
  std::string lower_page = lower(page);
  auto value = html_attr_value(page, lower_page, "href");
  if (value) FUZZ_CHECK(page.find(*value) != std::string_view::npos);

  std::span<const std::uint8_t> bytes(data, size);
  auto type = sniff_image_type(bytes);
  std::string url = data_url(type.value_or("image/png"), bytes);
  std::string prefix = "data:" + type.value_or("image/png") + ";base64,";
  FUZZ_CHECK(url.starts_with(prefix) && (url.size() - prefix.size()) % 4 == 0);
  auto decoded = base64_decode(std::string_view(url).substr(prefix.size()));
  FUZZ_CHECK(std::vector<std::uint8_t>(data, data + size) == decoded);
  return 0;
}
