/*
 * Converts IP addresses between text and bytes and decides whether one is blocked by the site-icon
 * guard or the library guard. Both guards run the same scan over one constant table and differ in
 * the column their lambda picks. An IPv6 address that carries an IPv4 one is unwrapped first and
 * judged as that IPv4 address, so a private target is recognised in either notation. No state is
 * kept between calls.
 */
#include "net/ip_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace quillett::net {

namespace {

struct Range {
  IpAddress::Family family;
  // Bytes a row leaves out are zero; an IPv4 row uses the first four.
  std::array<std::uint8_t, 16> prefix;
  int bits;
  bool icon;     // blocked for site icons
  bool library;  // blocked for the company library
};

constexpr auto V4 = IpAddress::Family::V4;
constexpr auto V6 = IpAddress::Family::V6;

// One table for both guards; an address is blocked by a guard when any range
// it falls in is marked for that guard.
constexpr Range kRanges[] = {
    {V4, {0, 0, 0, 0}, 8, true, true},
    {V4, {10, 0, 0, 0}, 8, true, false},
    {V4, {100, 64, 0, 0}, 10, true, false},
    {V4, {127, 0, 0, 0}, 8, true, true},
    {V4, {169, 254, 0, 0}, 16, true, true},
    {V4, {172, 16, 0, 0}, 12, true, false},
    {V4, {192, 0, 0, 0}, 24, true, false},
    {V4, {192, 0, 2, 0}, 24, true, false},
    {V4, {192, 168, 0, 0}, 16, true, false},
    {V4, {198, 18, 0, 0}, 15, true, false},
    {V4, {198, 51, 100, 0}, 24, true, false},
    {V4, {203, 0, 113, 0}, 24, true, false},
    {V4, {224, 0, 0, 0}, 4, true, true},
    {V4, {240, 0, 0, 0}, 4, true, false},
    {V4, {255, 255, 255, 255}, 32, true, true},
    {V6, {0x00, 0x64, 0xff, 0x9b, 0x00, 0x01}, 48, true, false},
    {V6, {0x01, 0x00}, 64, true, false},
    {V6, {0x20, 0x01, 0x00, 0x00}, 32, true, false},
    {V6, {0x20, 0x01, 0x0d, 0xb8}, 32, true, false},
    {V6, {0xfc, 0x00}, 7, true, false},
    {V6, {0xfe, 0x80}, 9, true, false},
    {V6, {0xfe, 0x80}, 10, true, true},
    {V6, {0xff, 0x00}, 8, true, true},
};

bool in_range(const IpAddress& address, const Range& range) {
  if (address.family != range.family) return false;
  int full = range.bits / 8;
  if (std::memcmp(address.bytes.data(), range.prefix.data(), full) != 0) return false;
  int rest = range.bits % 8;
  if (rest == 0) return true;
  auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
  return (address.bytes[full] & mask) == (range.prefix[full] & mask);
}

template <class Pick>
bool blocked_by(const IpAddress& address, Pick pick) {
  IpAddress judged = address;
  if (address.family == V6) {
    if (auto v4 = embedded_ipv4(address)) judged = *v4;
  }
  for (const auto& range : kRanges) {
    // Overlapping rows add up: fec0::1 falls in fe80::/9 but not in fe80::/10, so the icon guard
    // blocks it and the library guard does not.
    if (pick(range) && in_range(judged, range)) return true;
  }
  return false;
}

std::uint16_t group(const IpAddress& a, int i) {
  const std::size_t at = 2 * static_cast<std::size_t>(i);
  return static_cast<std::uint16_t>(a.bytes[at] << 8 | a.bytes[at + 1]);
}

}  // namespace

IpAddress IpAddress::v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  IpAddress address;
  address.bytes[0] = a;
  address.bytes[1] = b;
  address.bytes[2] = c;
  address.bytes[3] = d;
  return address;
}

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
  // inet_pton needs a terminated string, which a view does not promise.
  std::string copy(text);
  IpAddress address;
  if (inet_pton(AF_INET, copy.c_str(), address.bytes.data()) == 1) return address;
  address.family = Family::V6;
  if (inet_pton(AF_INET6, copy.c_str(), address.bytes.data()) == 1) return address;
  return std::nullopt;
}

std::string IpAddress::to_string() const {
  char text[INET6_ADDRSTRLEN] = {};
  int af = family == Family::V4 ? AF_INET : AF_INET6;
  if (!inet_ntop(af, bytes.data(), text, sizeof text)) return {};
  return text;
}

std::optional<IpAddress> embedded_ipv4(const IpAddress& v6) {
  if (v6.family != V6) return std::nullopt;
  auto from = [&](int first) {
    return IpAddress::v4(v6.bytes[first], v6.bytes[first + 1], v6.bytes[first + 2],
                         v6.bytes[first + 3]);
  };
  std::uint16_t g[8];
  for (int i = 0; i < 8; ++i) g[i] = group(v6, i);
  // 6to4 puts the IPv4 address right after its 16-bit prefix: 2002:a00:1:: gives 10.0.0.1.
  if (g[0] == 0x2002) return from(2);
  if (g[0] == 0x64 && g[1] == 0xff9b && !g[2] && !g[3] && !g[4] && !g[5]) return from(12);
  // With the first 64 bits zero, groups 4 and 5 tell the forms apart: 0:0 is compatible, 0:ffff
  // mapped, ffff:0 translated. The last four bytes hold the address in all three.
  if (!g[0] && !g[1] && !g[2] && !g[3]) {
    bool compatible = !g[4] && !g[5];
    bool mapped = !g[4] && g[5] == 0xffff;
    bool translated = g[4] == 0xffff && !g[5];
    if (compatible || mapped || translated) return from(12);
  }
  return std::nullopt;
}

bool icon_address_blocked(const IpAddress& address) {
  return blocked_by(address, [](const Range& r) { return r.icon; });
}

bool library_address_blocked(const IpAddress& address) {
  return blocked_by(address, [](const Range& r) { return r.library; });
}

}  // namespace quillett::net
