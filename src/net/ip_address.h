#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillett::net {

// An IPv4 or IPv6 address in network byte order (IPv4 uses the first 4 bytes).
struct IpAddress {
  enum class Family { V4, V6 };
  Family family = Family::V4;
  std::array<std::uint8_t, 16> bytes{};

  static IpAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
  // Dotted-quad IPv4 or textual IPv6 (no brackets, no zone); nothing otherwise.
  static std::optional<IpAddress> parse(std::string_view text);
  // The standard text form (IPv6 compressed), without brackets.
  std::string to_string() const;

  bool operator==(const IpAddress&) const = default;
};

// The IPv4 address carried by a 6to4, NAT64 (64:ff9b::/96), IPv4-compatible,
// IPv4-mapped or IPv4-translated IPv6 address.
std::optional<IpAddress> embedded_ipv4(const IpAddress& v6);

// Not a public address: the guard of the site-icon fetch.
bool icon_address_blocked(const IpAddress& address);
// Loopback, link-local, multicast or unspecified: the narrower guard of the
// company-library fetch, which lets private networks through.
bool library_address_blocked(const IpAddress& address);

}  // namespace quillett::net
