#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "https_fixture.h"
#include "net/http_backend.h"
#include "site_icon/site_icon.h"

namespace quillett::site_icon {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A PNG signature and a few bytes: "\x89PNG\r\n\x1a\n" + "icon".
constexpr const char* kPngBase64 = "iVBORw0KGgppY29u";
constexpr const char* kPngDataUrl = "data:image/png;base64,iVBORw0KGgppY29u";

json png(const json& extra = json::object()) {
  json route = {{"bodyBase64", kPngBase64}, {"headers", {{"content-type", "text/plain"}}}};
  route.update(extra);
  return route;
}

json redirect(const std::string& location, int status = 302) {
  return {{"status", status}, {"headers", {{"location", location}}}};
}

json html(const std::string& body) {
  return {{"body", body}, {"headers", {{"content-type", "text/html"}}}};
}

class SiteIconFetchTest : public net::testing::LoopbackHttpsTest {
 protected:
  void SetUp() override {
    LoopbackHttpsTest::SetUp();
    resolver().answer("shop.example", {{"93.184.216.34"}});
    resolver().answer("www.shop.example", {{"93.184.216.34"}});
    resolver().answer("cdn.shop.example", {{"93.184.216.35"}});
    resolver().answer("v6.shop.example", {{"2606:4700::6810:84e5"}});
    resolver().answer("other.example", {{"93.184.216.36"}});
    resolver().answer("private.shop.example", {{"10.0.0.1"}});
    resolver().answer("metadata.shop.example", {{"169.254.169.254"}});
    resolver().answer("mixed.shop.example", {{"93.184.216.37", "10.0.0.2"}});
    redirector().reachable({"93.184.216.34", "93.184.216.35", "93.184.216.36", "93.184.216.37",
                            "2606:4700::6810:84e5"});
  }

  std::string fetch(const std::string& host) {
    return fetch_site_icon(IconFetch{services(), timeout_}, host);
  }

  std::optional<net::FetchResponse> get(const std::string& url, std::size_t cap = kIconBodyCap) {
    auto parsed = client().parse_url(url);
    if (!parsed) return std::nullopt;
    return guarded_get(IconFetch{services(), timeout_}, *parsed, "shop.example", cap);
  }

  std::chrono::milliseconds timeout_ = kRequestTimeout;
};

TEST_F(SiteIconFetchTest, FaviconComesBackAsADataUrlFromThePinnedAddress) {
  server().set_routes({{"shop.example/favicon.ico", png()}});

  EXPECT_EQ(fetch("  Shop.EXAMPLE. "), kPngDataUrl);

  EXPECT_EQ(resolver().calls("shop.example"), 1);
  EXPECT_EQ(redirector().connected_to(), std::vector<std::string>{"93.184.216.34:443"});
  auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/favicon.ico");
  EXPECT_EQ(requests[0]["headers"]["accept"], "image/*,text/html;q=0.5");
  EXPECT_FALSE(requests[0]["headers"].contains("user-agent"));
  EXPECT_FALSE(requests[0]["headers"].contains("accept-encoding"));
}

TEST_F(SiteIconFetchTest, AnIpv6AddressIsPinnedToo) {
  server().set_routes({{"v6.shop.example/favicon.ico", png()}});
  EXPECT_EQ(fetch("v6.shop.example"), kPngDataUrl);
  EXPECT_EQ(redirector().connected_to(), std::vector<std::string>{"2606:4700::6810:84e5:443"});
}

TEST_F(SiteIconFetchTest, HostsThatAreNotPlainNamesNeverReachTheResolver) {
  for (const char* host : {"127.0.0.1", "0x7f000001", "2130706433", "[::1]", "shop_1.example",
                           "shop.e", "localhost"}) {
    EXPECT_EQ(fetch(host), "") << host;
  }
  EXPECT_EQ(resolver().total_calls(), 0);
  EXPECT_EQ(redirector().connections() + redirector().refused(), 0);
}

TEST_F(SiteIconFetchTest, AHostWithAnyPrivateAddressIsNeverConnected) {
  for (const char* host : {"mixed.shop.example", "private.shop.example", "metadata.shop.example"}) {
    server().set_routes({{std::string(host) + "/favicon.ico", png()}});
    EXPECT_EQ(fetch(host), "") << host;
  }
  EXPECT_EQ(redirector().connections() + redirector().refused(), 0);
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(SiteIconFetchTest, ARedirectToAPrivateHostOfTheSameDomainStopsAfterOneConnection) {
  for (const char* target :
       {"https://private.shop.example/i.png", "https://metadata.shop.example/latest/meta-data"}) {
    server().clear();
    redirector().reset();
    server().set_routes({{"shop.example/favicon.ico", redirect(target)}});
    EXPECT_FALSE(get("https://shop.example/favicon.ico").has_value()) << target;
    EXPECT_EQ(redirector().connections(), 1) << target;
    EXPECT_EQ(redirector().refused(), 0) << target;
  }
}

TEST_F(SiteIconFetchTest, EachHopResolvesOnceAndALaterAnswerIsJudgedAgain) {
  // The first answer is public; every later one points at loopback.
  resolver().answer("shop.example", {{"93.184.216.34"}, {"127.0.0.1"}});
  server().set_routes(
      {{"shop.example/favicon.ico", redirect("/real.ico")}, {"shop.example/real.ico", png()}});

  EXPECT_FALSE(get("https://shop.example/favicon.ico").has_value());
  EXPECT_EQ(resolver().calls("shop.example"), 2);
  EXPECT_EQ(redirector().connected_to(), std::vector<std::string>{"93.184.216.34:443"});
  EXPECT_EQ(server().requested_urls(), std::vector<std::string>{"shop.example/favicon.ico"});
}

TEST_F(SiteIconFetchTest, ThreeRedirectsAreFollowedAndAFourthEndsTheRequest) {
  server().set_routes({
      {"shop.example/favicon.ico", redirect("/r1")},
      {"shop.example/r1", redirect("https://www.shop.example/r2", 301)},
      {"www.shop.example/r2", redirect("/r3", 307)},
      {"www.shop.example/r3", png()},
      {"shop.example/a", redirect("/b")},
      {"shop.example/b", redirect("/c")},
      {"shop.example/c", redirect("/d")},
      {"shop.example/d", redirect("/e")},
      {"shop.example/e", png()},
  });
  auto three = get("https://shop.example/favicon.ico");
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(three->url.text, "https://www.shop.example/r3");

  EXPECT_FALSE(get("https://shop.example/a").has_value());
  EXPECT_EQ(server().requested_urls().back(), "shop.example/d");
}

TEST_F(SiteIconFetchTest, AFaviconRedirectToASubdomainIsFollowed) {
  server().set_routes({{"shop.example/favicon.ico", redirect("https://cdn.shop.example/f.png")},
                       {"cdn.shop.example/f.png", png()}});
  EXPECT_EQ(fetch("shop.example"), kPngDataUrl);
  EXPECT_EQ(redirector().connected_to(),
            (std::vector<std::string>{"93.184.216.34:443", "93.184.216.35:443"}));
}

TEST_F(SiteIconFetchTest, AFaviconRedirectOffTheSiteFallsBackToTheHomePage) {
  const json home = html(R"(<link rel="icon" href="/home.png">)");
  const std::string home_icon = "data:image/gif;base64,R0lGODlhaG9tZQ==";
  for (const char* location : {"https://other.example/f.png", "http://shop.example/f.png",
                               "https://shop.example:8443/f.png", "ftp://shop.example/f.png",
                               "https://user:pw@shop.example/f.png"}) {
    server().clear();
    server().set_routes({{"shop.example/favicon.ico", redirect(location)},
                         {"shop.example/", home},
                         {"shop.example/home.png", {{"bodyBase64", "R0lGODlhaG9tZQ=="}}},
                         {"other.example/f.png", png()}});
    EXPECT_EQ(fetch("shop.example"), home_icon) << location;
    EXPECT_EQ(server().requested_urls(),
              (std::vector<std::string>{"shop.example/favicon.ico", "shop.example/",
                                        "shop.example/home.png"}))
        << location;
  }
}

TEST_F(SiteIconFetchTest, BodiesAreCappedAtTheirLimitWhetherLengthIsDeclaredOrNot) {
  const struct {
    std::size_t size;
    bool chunked;
    bool accepted;
  } cases[] = {
      {102'400, false, true},
      {102'401, false, false},
      {102'400, true, true},
      {102'401, true, false},
  };
  for (const auto& c : cases) {
    server().clear();
    server().set_routes(
        {{"shop.example/favicon.ico", png({{"padTo", c.size}, {"chunked", c.chunked}})}});
    std::string icon = fetch("shop.example");
    EXPECT_EQ(!icon.empty(), c.accepted) << c.size << (c.chunked ? " chunked" : "");
    if (c.accepted) {
      EXPECT_EQ(icon.size(), std::string("data:image/png;base64,").size() + 136'536);
    }
  }
}

TEST_F(SiteIconFetchTest, ADeclaredLengthOverTheCapFailsBeforeTheBodyIsRead) {
  server().set_routes({{"shop.example/favicon.ico", png({{"stall", true}, {"padTo", 102'402}})}});
  // The server never ends this body: only the declared length can end the request in time.
  auto response = net::guarded_fetch(services(), "https://shop.example/favicon.ico",
                                     icon_policy("shop.example", kIconBodyCap, 60s));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.failure.kind, net::FetchFailure::Kind::TooLarge);
}

TEST_F(SiteIconFetchTest, TheHomePageIsReadUpToItsOwnCap) {
  const std::string link = R"(<link rel="icon" href="/h.png">)";
  for (std::size_t size : {204'800u, 204'801u}) {
    server().clear();
    server().set_routes({{"shop.example/", {{"body", link}, {"padTo", size}, {"padAtStart", true}}},
                         {"shop.example/h.png", png()}});
    EXPECT_EQ(fetch("shop.example"), size == 204'800 ? kPngDataUrl : "") << size;
  }
}

TEST_F(SiteIconFetchTest, TheFirstIconLinkOfTheHomePageIsUsedWithItsCaseKept) {
  const std::string page =
      "<html><head>"
      R"(<link rel="apple-touch-icon" href="/touch.png">)"
      R"(<link rel="icon" href="/mark.svg?v=3">)"
      R"(<LINK REL="Shortcut Icon" HREF="/Img/Fav.PNG">)"
      R"(<link rel="icon" href="/second.png">)";
  server().set_routes({
      // An image type, but an HTML body: not an icon.
      {"shop.example/favicon.ico",
       {{"body", "<!doctype html>"}, {"headers", {{"content-type", "image/x-icon"}}}}},
      {"shop.example/", html(page)},
      {"shop.example/Img/Fav.PNG", png()},
      {"shop.example/second.png", png()},
  });
  EXPECT_EQ(fetch("shop.example"), kPngDataUrl);
  EXPECT_EQ(server().requested_urls(),
            (std::vector<std::string>{"shop.example/favicon.ico", "shop.example/",
                                      "shop.example/Img/Fav.PNG"}));
}

TEST_F(SiteIconFetchTest, AnIconLinkOnAnotherDomainEndsTheFetch) {
  server().set_routes({
      {"shop.example/", html(R"(<link rel="icon" href="https://other.example/i.png">)"
                             R"(<link rel="icon" href="/fine.png">)")},
      {"other.example/i.png", png()},
      {"shop.example/fine.png", png()},
  });
  EXPECT_EQ(fetch("shop.example"), "");
  EXPECT_EQ(server().requested_urls(),
            (std::vector<std::string>{"shop.example/favicon.ico", "shop.example/"}));
}

TEST_F(SiteIconFetchTest, AnIconLinkIsResolvedAgainstTheHomePagesFinalUrl) {
  server().set_routes({
      {"shop.example/", redirect("https://www.shop.example/en/")},
      {"www.shop.example/en/", html("<link rel=\"icon\" href=\" \tfav.png\n\">")},
      {"www.shop.example/en/fav.png", png()},
  });
  EXPECT_EQ(fetch("shop.example"), kPngDataUrl);
}

TEST_F(SiteIconFetchTest, AServerOutsideTheTrustedCertificatesGivesNothing) {
  server().set_routes({{"shop.example/favicon.ico", png()}});
  auto untrusted = net::make_hop_client({"", redirector().hook()});
  net::FetchServices services{*untrusted, resolver().resolver()};
  EXPECT_EQ(fetch_site_icon(IconFetch{services}, "shop.example"), "");
  EXPECT_GE(redirector().connections(), 1);
  EXPECT_TRUE(server().requests().empty());
}

// A listener that only counts the connections it is offered.
class CountingListener {
 public:
  CountingListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
    listen(fd_, 16);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~CountingListener() { close(fd_); }
  std::uint16_t port() const { return port_; }
  int accepted() {
    int count = 0;
    while (true) {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return count;
      close(client);
      ++count;
    }
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

TEST_F(SiteIconFetchTest, ProxyVariablesAreIgnored) {
  CountingListener proxy;
  const std::string url = "http://127.0.0.1:" + std::to_string(proxy.port());
  const char* names[] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                         "HTTP_PROXY",  "all_proxy",   "ALL_PROXY"};
  for (const char* name : names) setenv(name, url.c_str(), 1);
  server().set_routes({{"shop.example/favicon.ico", png()}});
  std::string icon = fetch("shop.example");
  for (const char* name : names) unsetenv(name);

  EXPECT_EQ(icon, kPngDataUrl);
  EXPECT_EQ(proxy.accepted(), 0);
}

TEST_F(SiteIconFetchTest, AStalledBodyEndsWithTheTimeOut) {
  server().set_routes({{"shop.example/favicon.ico", png({{"stall", true}, {"padTo", 4096}})}});
  timeout_ = 300ms;
  EXPECT_EQ(fetch("shop.example"), "");
  auto stalled = net::guarded_fetch(services(), "https://shop.example/favicon.ico",
                                    icon_policy("shop.example", kIconBodyCap, 300ms));
  ASSERT_FALSE(stalled);
  EXPECT_EQ(stalled.failure.kind, net::FetchFailure::Kind::Timeout);
}

TEST(SystemResolver, LocalhostGivesOnlyLoopbackAddressesAndAllAreBlocked) {
  auto addresses = net::system_resolver()("localhost", 443, 5s);
  ASSERT_FALSE(addresses.empty());
  for (const auto& address : addresses) {
    bool loopback = address == net::IpAddress::v4(127, 0, 0, 1) ||
                    address == *net::IpAddress::parse("::1") ||
                    (address.family == net::IpAddress::Family::V4 && address.bytes[0] == 127);
    EXPECT_TRUE(loopback) << address.to_string();
    EXPECT_TRUE(net::icon_address_blocked(address)) << address.to_string();
    EXPECT_TRUE(net::library_address_blocked(address)) << address.to_string();
  }
}

}  // namespace
}  // namespace quillett::site_icon
