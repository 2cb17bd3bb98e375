#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "https_fixture.h"
#include "shared_library/shared_library.h"

namespace quillett::shared_library {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

json redirect(const std::string& location) {
  return {{"status", 302}, {"headers", {{"location", location}}}};
}

json body(const std::string& text) {
  return {{"body", text}};
}

class SharedLibraryFetchTest : public net::testing::LoopbackHttpsTest {
 protected:
  void SetUp() override {
    LoopbackHttpsTest::SetUp();
    resolver().answer("shop.example", {{"93.184.216.34"}});
    resolver().answer("corp.shop.example", {{"10.0.0.5"}});
    resolver().answer("loop.shop.example", {{"93.184.216.34", "127.0.0.1"}});
    resolver().answer("meta.shop.example", {{"169.254.169.254"}});
    resolver().answer("mapped.shop.example", {{"::ffff:127.0.0.1"}});
    resolver().answer("rebind.shop.example", {{"93.184.216.34"}, {"127.0.0.1"}});
    redirector().reachable({"93.184.216.34", "10.0.0.5"});
  }

  LibraryText fetch(const std::string& url, std::chrono::milliseconds timeout = kRequestTimeout) {
    return fetch_shared_library(services(), url, timeout);
  }
};

TEST_F(SharedLibraryFetchTest, CheckLibraryUrl) {
  const struct {
    const char* text;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"  https://Shop.example/lib.json  ", nullptr},
      {"http://10.0.0.5:8080/lib.json", nullptr},
      {"https://[fd00::1]/lib.json", nullptr},
      {"ftp://shop.example/lib.json", kBadUrl},
      {"file:///etc/passwd", kBadUrl},
      {"not a url", kBadUrl},
      {"", kBadUrl},
      {"https://user:secret@shop.example/", kCredentials},
      {"https://user@shop.example/", kCredentials},
  };
  for (const auto& c : cases) {
    auto checked = check_library_url(client(), c.text);
    if (c.error) {
      ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << c.text;
      EXPECT_EQ(std::get<std::string>(checked), c.error) << c.text;
    } else {
      EXPECT_TRUE(std::holds_alternative<net::Url>(checked)) << c.text;
    }
  }
  auto url = std::get<net::Url>(check_library_url(client(), " https://Shop.example/lib.json "));
  EXPECT_EQ(url.host, "shop.example");
}

TEST_F(SharedLibraryFetchTest, TheBodyComesBackAsTextWithOnlyTheAcceptHeader) {
  server().set_routes({{"shop.example/lib.json", body("[{\"id\":\"a\"}]")},
                       {"corp.shop.example/latin1.json", {{"bodyBase64", "Y2Fm6Q=="}}}});

  auto fetched = fetch(" https://shop.example/lib.json ");
  EXPECT_TRUE(fetched.ok) << fetched.text;
  EXPECT_EQ(fetched.text, "[{\"id\":\"a\"}]");
  auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["headers"]["accept"], "application/json");
  EXPECT_FALSE(requests[0]["headers"].contains("user-agent"));

  // A private network address is allowed; Latin-1 bytes become replacement characters.
  auto latin = fetch("https://corp.shop.example:8443/latin1.json");
  EXPECT_TRUE(latin.ok) << latin.text;
  EXPECT_EQ(latin.text, "caf\xEF\xBF\xBD");
  EXPECT_EQ(redirector().connected_to().back(), "10.0.0.5:8443");
}

TEST_F(SharedLibraryFetchTest, FiveRedirectsAreFollowedTheSixthFails) {
  json routes = {{"shop.example/r5", redirect("/r4")}};
  for (int hop = 4; hop >= 1; --hop) {
    routes["shop.example/r" + std::to_string(hop)] = redirect("r" + std::to_string(hop - 1));
  }
  routes["shop.example/r0"] = body("[]");
  routes["shop.example/r6"] = redirect("https://shop.example/r5");
  server().set_routes(routes);

  auto five = fetch("https://shop.example/r5");
  EXPECT_TRUE(five.ok) << five.text;
  EXPECT_EQ(five.text, "[]");

  server().clear();
  server().set_routes(routes);
  auto six = fetch("https://shop.example/r6");
  EXPECT_FALSE(six.ok);
  EXPECT_EQ(six.text, kUnreachable);
  EXPECT_EQ(server().requests().size(), 6u);
}

TEST_F(SharedLibraryFetchTest, EachFailureHasItsText) {
  server().set_routes({
      {"shop.example/missing", {{"status", 404}, {"padTo", 100'000}}},
      {"shop.example/withuser", redirect("https://user:pw@shop.example/lib.json")},
      {"shop.example/toftp", redirect("ftp://shop.example/lib.json")},
      {"shop.example/toloop", redirect("https://loop.shop.example/lib.json")},
      {"shop.example/toliteral", redirect("https://127.0.0.1/lib.json")},
      {"shop.example/nonascii", redirect("/caf\xC3\xA9")},
      {"shop.example/nolocation", {{"status", 302}}},
      {"rebind.shop.example/a", redirect("/b")},
      {"rebind.shop.example/b", body("[]")},
  });
  const struct {
    const char* url;
    std::string text;
    std::size_t requests;  // what the server saw
  } cases[] = {
      {"https://shop.example/missing", "公司话术库地址打不开（404）", 1},
      {"https://shop.example/withuser", kCredentials, 1},
      {"https://shop.example/toftp", kBadUrl, 1},
      {"https://shop.example/toloop", kUnreachable, 1},
      {"https://shop.example/toliteral", kUnreachable, 1},
      {"https://shop.example/nonascii", kUnreachable, 1},
      {"https://shop.example/nolocation", kUnreachable, 1},
      {"https://rebind.shop.example/a", kUnreachable, 1},
      {"https://loop.shop.example/lib.json", kUnreachable, 0},
      {"https://meta.shop.example/lib.json", kUnreachable, 0},
      {"https://mapped.shop.example/lib.json", kUnreachable, 0},
      {"https://127.0.0.1:1/lib.json", kUnreachable, 0},
      {"http://[::1]/lib.json", kUnreachable, 0},
      {"https://nowhere.shop.example/lib.json", kUnreachable, 0},
  };
  for (const auto& c : cases) {
    auto before = server().requests().size();
    auto fetched = fetch(c.url);
    EXPECT_FALSE(fetched.ok) << c.url;
    EXPECT_EQ(fetched.text, c.text) << c.url;
    EXPECT_EQ(server().requests().size() - before, c.requests) << c.url;
  }
  for (const auto& connection : redirector().connected_to()) {
    EXPECT_EQ(connection.rfind("93.184.216.34:", 0), 0u) << connection;
  }
}

TEST_F(SharedLibraryFetchTest, TheCapCountsDeclaredAndReceivedBytes) {
  const struct {
    std::size_t size;
    bool chunked;
    bool accepted;
  } cases[] = {
      {kBodyCap, false, true},
      {kBodyCap + 1, false, false},
      {kBodyCap, true, true},
      {kBodyCap + 1, true, false},
  };
  for (const auto& c : cases) {
    server().set_routes(
        {{"shop.example/lib.json", {{"body", "["}, {"padTo", c.size}, {"chunked", c.chunked}}}});
    auto fetched = fetch("https://shop.example/lib.json");
    EXPECT_EQ(fetched.ok, c.accepted) << c.size << (c.chunked ? " chunked" : "");
    if (c.accepted) {
      EXPECT_EQ(fetched.text.size(), c.size);
    } else {
      EXPECT_EQ(fetched.text, kTooLarge);
    }
  }
  server().set_routes({{"shop.example/endless", {{"endless", true}}}});
  EXPECT_EQ(fetch("https://shop.example/endless").text, kTooLarge);
}

TEST_F(SharedLibraryFetchTest, AStalledBodyTimesOut) {
  server().set_routes({{"shop.example/lib.json", {{"stall", true}, {"padTo", 4096}}}});
  auto fetched = fetch("https://shop.example/lib.json", 300ms);
  EXPECT_FALSE(fetched.ok);
  EXPECT_EQ(fetched.text, kTimedOut);
}

}  // namespace
}  // namespace quillett::shared_library
