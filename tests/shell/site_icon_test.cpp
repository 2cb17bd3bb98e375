#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/capped_body.h"
#include "net/response_head.h"
#include "net/url.h"
#include "net/utf8.h"
#include "site_icon/icon_page.h"
#include "site_icon/site_host.h"

namespace quillett::site_icon {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(NormalizeSiteHost, KeepsPlainHostNamesAndRefusesTheRest) {
  const std::string label63(63, 'a');
  const std::string label64(64, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {"  Shop.Example.COM. ", "shop.example.com"},
      {"a.io", "a.io"},
      {"my-shop.co.uk", "my-shop.co.uk"},
      {"x1.example", "x1.example"},
      {label63 + ".com", label63 + ".com"},
      {label64 + ".com", ""},
      {"127.0.0.1", ""},
      {"0x7f000001", ""},
      {"2130706433", ""},
      {"[::1]", ""},
      {"shop_1.example", ""},
      {"shop.c", ""},
      {"example", ""},
      {"a.b", ""},
      {"-shop.example", ""},
      {"shop-.example", ""},
      {"shop..example", ""},
      {".example.com", ""},
      {"shop.example..", ""},
      {"shop.com1", ""},
      {"shop.xn--p1ai", ""},
      {"bücher.example", ""},
      {"shop.example:443", ""},
      {"user@shop.example", ""},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(normalize_site_host(input), expected) << input;
  }
  EXPECT_EQ(normalize_site_host(std::string(250, 'a') + ".com"), "");
  std::string longest;
  for (int i = 0; i < 3; ++i) longest += std::string(63, 'a') + ".";
  longest += std::string(58, 'a') + ".co";  // 253 bytes
  ASSERT_EQ(longest.size(), 253u);
  EXPECT_EQ(normalize_site_host(longest), longest);
  EXPECT_EQ(normalize_site_host(longest + "."), longest);
  EXPECT_EQ(normalize_site_host("a" + longest), "");
}

TEST(RegistrableDomain, TakesThreeLabelsUnderATwoLabelSuffix) {
  const std::pair<const char*, const char*> cases[] = {
      {"shop.example", "shop.example"},   {"cdn.shop.example", "shop.example"},
      {"a.b.c.shop.com", "shop.com"},     {"www.shop.co.uk", "shop.co.uk"},
      {"a.b.shop.com.cn", "shop.com.cn"}, {"co.uk", "co.uk"},
      {"shop.co.uk", "shop.co.uk"},       {"www.example.uk", "example.uk"},
      {"localhost", "localhost"},
  };
  for (const auto& [host, domain] : cases) EXPECT_EQ(registrable_domain(host), domain) << host;
}

std::optional<std::string> attr(const std::string& tag, const char* name) {
  std::string lower = tag;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return html_attr_value(tag, lower, name);
}

TEST(HtmlAttrValue, ReadsQuotedValuesOfWholeAttributeNames) {
  const struct {
    const char* tag;
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {R"(<link rel="icon" href="/Fav.PNG">)", "href", "/Fav.PNG"},
      {R"(<LINK REL='Shortcut Icon' HREF='/Img/Fav.PNG'>)", "href", "/Img/Fav.PNG"},
      {R"(<link href = "a.ico">)", "href", "a.ico"},
      {"<link\thref\n=\n'b.ico'>", "href", "b.ico"},
      {R"(<link data-href="x.png" href="y.png">)", "href", "y.png"},
      {R"(<link hreflang="en" href="z.png">)", "href", "z.png"},
      {R"(<link xhref="x.png">)", "href", std::nullopt},
      {R"(<link href=unquoted.png>)", "href", std::nullopt},
      {R"(<link href="open.png>)", "href", std::nullopt},
      {R"(<link href="" rel=icon>)", "href", ""},
      {R"(<link rel="icon">)", "href", std::nullopt},
      {R"(<link href="a'b.png">)", "href", "a'b.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(attr(c.tag, c.name), c.value) << c.tag;
}

TEST(IconLinkHrefs, TakesIconLinksInPageOrderAndSkipsTheRest) {
  const std::string page =
      "<html><head>"
      R"(<link rel="apple-touch-icon" href="/touch.png">)"
      R"(<link rel="icon" href="/logo.SVG?v=2">)"
      R"(<link rel="stylesheet" href="/site.css">)"
      R"(<LINK REL="Shortcut Icon" HREF="/Img/Fav.PNG">)"
      R"(<link rel="icon" type="image/png" href='https://cdn.other.example/i.png'>)"
      R"(<link rel="iconic" href="/no.png">)"
      "<link rel=\"icon\" href=\"/last.ico\"";
  EXPECT_EQ(
      icon_link_hrefs(page),
      (std::vector<std::string>{"/Img/Fav.PNG", "https://cdn.other.example/i.png", "/last.ico"}));
  EXPECT_TRUE(icon_link_hrefs("<html><link rel=icon href=/a.ico></html>").empty());
}

TEST(IconLinkHrefs, KeepsPositionsAfterReplacedBytes) {
  const std::vector<std::uint8_t> body = {0xff, 0xfe, '<', 'L', 'I', 'N', 'K', ' ', 'r', 'e', 'l',
                                          '=',  '"',  'I', 'C', 'O', 'N', '"', ' ', 'h', 'r', 'e',
                                          'f',  '=',  '"', '/', 'A', '.', 'i', 'c', 'o', '"', '>'};
  std::string text = net::decode_utf8_lossy(net::as_text(body));
  EXPECT_EQ(icon_link_hrefs(text), (std::vector<std::string>{"/A.ico"}));
}

TEST(SniffImageType, TellsTheTypeByTheFirstBytesAlone) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {std::string("\x89PNG\r\n\x1a\n", 8), "image/png"},
      {std::string("\x89PNG\r\n\x1a", 7), std::nullopt},
      {std::string("\0\0\1\0", 4), "image/x-icon"},
      {std::string("\0\0\2\0", 4), std::nullopt},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF89a", "image/gif"},
      {"GIF8", std::nullopt},
      {std::string("RIFF\x10\0\0\0WEBP", 12), "image/webp"},
      {std::string("RIFF\x10\0\0\0WAVE", 12), std::nullopt},
      {"<!doctype html><html>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [body, type] : cases) {
    EXPECT_EQ(sniff_image_type(bytes_of(body)), type) << body;
  }
}

TEST(DataUrl, EncodesStandardBase64WithPadding) {
  EXPECT_EQ(data_url("image/png", bytes_of("")), "data:image/png;base64,");
  EXPECT_EQ(data_url("image/gif", bytes_of("f")), "data:image/gif;base64,Zg==");
  EXPECT_EQ(data_url("image/gif", bytes_of("fo")), "data:image/gif;base64,Zm8=");
  EXPECT_EQ(data_url("image/gif", bytes_of("foo")), "data:image/gif;base64,Zm9v");
  EXPECT_EQ(data_url("image/x-icon", std::vector<std::uint8_t>{0xfb, 0xff, 0xbf}),
            "data:image/x-icon;base64,+/+/");
}

TEST(ReadBodyCapped, AcceptsExactlyTheCap) {
  net::CappedBody body(10);
  EXPECT_TRUE(net::read_body_capped(body, bytes_of("12345")));
  EXPECT_TRUE(net::read_body_capped(body, bytes_of("67890")));
  EXPECT_EQ(body.bytes.size(), 10u);
  EXPECT_FALSE(net::read_body_capped(body, bytes_of("x")));
  EXPECT_EQ(body.bytes.size(), 10u);

  net::CappedBody small(4);
  EXPECT_FALSE(net::read_body_capped(small, bytes_of("12345")));
  EXPECT_TRUE(small.bytes.empty());

  EXPECT_TRUE(net::declared_length_fits(std::nullopt, 10));
  EXPECT_TRUE(net::declared_length_fits(10, 10));
  EXPECT_FALSE(net::declared_length_fits(11, 10));
}

TEST(ResponseHead, ReadsTheFinalHeadAfterInterimOnes) {
  net::ResponseHead head;
  for (const char* line : {"HTTP/1.1 100 Continue\r\n", "X-Interim: 1\r\n", "\r\n"}) {
    EXPECT_FALSE(head.feed(line));
  }
  EXPECT_FALSE(head.feed("HTTP/1.1 302 Found\r\n"));
  EXPECT_FALSE(head.feed("LOCATION:  /next?a=1\t \r\n"));
  EXPECT_FALSE(head.feed("Content-Length: 12\r\n"));
  EXPECT_TRUE(head.feed("\r\n"));
  EXPECT_EQ(head.status(), 302);
  EXPECT_EQ(head.location(), "/next?a=1");
  EXPECT_EQ(head.declared_length(), 12u);

  net::ResponseHead bad;
  bad.feed("HTTP/2 301\r\n");
  bad.feed("location: /caf\xC3\xA9\r\n");
  bad.feed("\r\n");
  EXPECT_EQ(bad.status(), 301);
  EXPECT_TRUE(bad.location_present());
  EXPECT_FALSE(bad.location().has_value());

  net::ResponseHead chunked;
  chunked.feed("HTTP/1.1 200 OK\r\n");
  chunked.feed("content-length: 5\r\n");
  chunked.feed("transfer-encoding: chunked\r\n");
  chunked.feed("\r\n");
  EXPECT_FALSE(chunked.declared_length().has_value());
  // Trailers are ignored.
  EXPECT_FALSE(chunked.feed("content-length: 999999\r\n"));
  EXPECT_FALSE(chunked.feed("location: /elsewhere\r\n"));
  EXPECT_FALSE(chunked.feed("\r\n"));
  EXPECT_FALSE(chunked.declared_length().has_value());
  EXPECT_FALSE(chunked.location_present());
}

TEST(StripUrlText, DropsOuterSpaceAndInnerTabsAndNewlines) {
  EXPECT_EQ(net::strip_url_text(" \t/a\tb\nc\r.png \n"), "/abc.png");
  EXPECT_EQ(net::strip_url_text("/a b.png"), "/a b.png");
}

TEST(DecodeUtf8Lossy, ReplacesEachInvalidSequence) {
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {{'a', 0xC3, 0xA9}, "a\xC3\xA9"},
      {{0xC3}, "\xEF\xBF\xBD"},
      {{0xE2, 0x82, 'x'}, "\xEF\xBF\xBDx"},
      {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
      {{0xFF, 'b'},
       "\xEF\xBF\xBD"
       "b"},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(net::decode_utf8_lossy(net::as_text(input)), expected);
}

}  // namespace
}  // namespace quillett::site_icon
