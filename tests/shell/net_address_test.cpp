/*
 * Checks how text becomes an address, how an IPv4 address is taken out of an IPv6 one, and which
 * addresses are blocked for icons and for the library. The tests feed tables through one helper
 * that parses the text first, so a mistyped row is reported there. The tables meet in one rule: an
 * IPv6 address that carries an IPv4 one gets the verdict of the address it carries.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/ip_address.h"

namespace quillett::net {
namespace {

// EXPECT is used because ASSERT needs a function returning void. Bad text is reported and a
// default address returned, so the remaining rows still run.
IpAddress address(const std::string& text) {
  auto parsed = IpAddress::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(IpAddress{});
}

struct Verdict {
  const char* address;
  bool icon_blocked;
  bool library_blocked;
};

TEST(AddressBlockTables, JudgeEachAddressForIconsAndForTheLibrary) {
  const Verdict cases[] = {
      // IPv4 ranges and their edges
      {"0.0.0.0", true, true},
      {"0.255.255.255", true, true},
      {"1.1.1.1", false, false},
      {"10.0.0.1", true, false},
      {"10.1.2.3", true, false},
      {"100.64.0.1", true, false},
      {"100.63.255.255", false, false},
      {"100.128.0.0", false, false},
      {"127.0.0.1", true, true},
      {"169.254.169.254", true, true},
      {"172.16.0.1", true, false},
      {"172.31.255.255", true, false},
      {"172.32.0.0", false, false},
      {"192.0.0.1", true, false},
      {"192.0.2.1", true, false},
      {"192.168.1.1", true, false},
      {"198.18.0.1", true, false},
      {"198.19.255.255", true, false},
      {"198.20.0.0", false, false},
      {"198.51.100.7", true, false},
      {"203.0.113.9", true, false},
      {"223.255.255.255", false, false},
      {"224.0.0.1", true, true},
      {"239.255.255.255", true, true},
      {"240.0.0.1", true, false},
      {"255.255.255.254", true, false},
      {"255.255.255.255", true, true},
      {"93.184.216.34", false, false},
      // IPv6 without an embedded IPv4 address
      {"2606:4700::1111", false, false},
      {"64:ff9b:1::1", true, false},
      {"100::1", true, false},
      {"100:0:0:1::1", false, false},
      {"2001::1", true, false},
      {"2001:0::", true, false},
      {"2001:db8::1", true, false},
      {"fc00::1", true, false},
      {"fd12:3456::1", true, false},
      {"fe80::1", true, true},
      {"fec0::1", true, false},
      {"ff02::1", true, true},
      // IPv6 judged as the IPv4 address it carries
      {"::", true, true},
      {"::1", true, true},
      {"::ffff:127.0.0.1", true, true},
      {"::ffff:192.168.1.1", true, false},
      {"::ffff:8.8.8.8", false, false},
      {"::ffff:0:10.0.0.1", true, false},
      {"64:ff9b::a00:1", true, false},
      {"64:ff9b::808:808", false, false},
      {"2002:7f00:1::", true, true},
      {"2002:c0a8:0101::", true, false},
      {"2002:0808:0808::", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(icon_address_blocked(address(c.address)), c.icon_blocked) << c.address;
    EXPECT_EQ(library_address_blocked(address(c.address)), c.library_blocked) << c.address;
  }
}

TEST(EmbeddedIpv4, FindsTheAddressOfEachEmbeddingForm) {
  const std::pair<const char*, const char*> found[] = {
      {"2002:c0a8:0101::", "192.168.1.1"},
      {"64:ff9b::a00:1", "10.0.0.1"},
      {"::ffff:127.0.0.1", "127.0.0.1"},
      {"::ffff:0:1.2.3.4", "1.2.3.4"},
      {"::5.6.7.8", "5.6.7.8"},
      {"::1", "0.0.0.1"},
      {"::", "0.0.0.0"},
  };
  for (const auto& [v6, v4] : found) {
    auto embedded = embedded_ipv4(address(v6));
    ASSERT_TRUE(embedded.has_value()) << v6;
    EXPECT_EQ(embedded->to_string(), v4) << v6;
  }
  // Near misses: one extra group set in or after a known prefix is enough to make the address
  // carry nothing.
  for (const char* none :
       {"2001::1", "64:ff9b:1::a00:1", "0:0:0:1::1", "::ffff:1:0:1", "fe80::1"}) {
    EXPECT_FALSE(embedded_ipv4(address(none)).has_value()) << none;
  }
  EXPECT_FALSE(embedded_ipv4(address("10.0.0.1")).has_value());
}

TEST(IpAddressText, ParsesOnlyPlainAddresses) {
  EXPECT_EQ(address("2001:DB8::1").to_string(), "2001:db8::1");
  for (const char* text :
       {"", "localhost", "0x7f000001", "2130706433", "[::1]", "1.2.3", "fe80::1%1"}) {
    EXPECT_FALSE(IpAddress::parse(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace quillett::net
