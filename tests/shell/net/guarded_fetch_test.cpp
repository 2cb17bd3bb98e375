/*
 * Runs guarded_fetch through a real HTTP client while host names come from a table and approved
 * connections are steered to a loopback server. Each test sets routes or names, fetches, and
 * checks the failure kind or the response. The resolver's and redirector's counters show what did
 * not happen, such as a lookup or a connection for a blocked address. One helper builds the usual
 * policy, and a changed copy shows which rule decides.
 */
#include <gtest/gtest.h>

#include <string>

#include "https_fixture.h"
#include "net/guarded_fetch.h"

namespace quillett::net {
namespace {

using namespace std::chrono_literals;
using Kind = FetchFailure::Kind;
using Refusal = FetchFailure::Refusal;
using nlohmann::json;

// The shape of a company-library fetch: http or https on any port, every host,
// the narrower block list, five redirects.
FetchPolicy library_like_policy() {
  FetchPolicy policy;
  policy.schemes = {"http", "https"};
  policy.port_rule = FetchPolicy::PortRule::Any;
  policy.address_blocked = library_address_blocked;
  policy.max_redirects = 5;
  policy.timeout = 15s;
  // Small enough for a test to exceed by a single byte: the /big route sends 1,001.
  policy.body_cap = 1'000;
  policy.accept = "application/json";
  return policy;
}

json redirect(const std::string& location) {
  return {{"status", 302}, {"headers", {{"location", location}}}};
}

class GuardedFetchTest : public testing::LoopbackHttpsTest {
 protected:
  void SetUp() override {
    LoopbackHttpsTest::SetUp();
    // Each inner list is the full answer to one lookup: a public address, a private one, and for
    // loop.shop.example both a public and a loopback address, where one blocked address is enough
    // to block the host.
    resolver().answer("shop.example", {{"93.184.216.34"}});
    resolver().answer("corp.shop.example", {{"10.0.0.5"}});
    resolver().answer("loop.shop.example", {{"93.184.216.34", "127.0.0.1"}});
    redirector().reachable({"93.184.216.34", "10.0.0.5"});
  }

  FetchResult fetch(const std::string& url) {
    return guarded_fetch(services(), url, library_like_policy());
  }
};

TEST_F(GuardedFetchTest, EachFailureHasItsKind) {
  server().set_routes({
      {"shop.example/missing", {{"status", 404}, {"body", "gone"}}},
      {"shop.example/nowhere", {{"status", 302}}},
      {"shop.example/badlocation", redirect("/caf\xC3\xA9")},
      {"shop.example/withuser", redirect("https://user:pw@shop.example/")},
      {"shop.example/toloop", redirect("https://loop.shop.example/")},
      {"shop.example/big", {{"padTo", 1'001}}},
  });
  // A refusal reason is expected only with Refused, and a status only with Status; elsewhere they
  // stay None and 0. The withuser and toloop rows show that a redirect target is judged like a
  // first URL.
  const struct {
    const char* url;
    Kind kind;
    Refusal refusal;
    int status;
  } cases[] = {
      {"not a url", Kind::Refused, Refusal::Unparsable, 0},
      {"ftp://shop.example/lib.json", Kind::Refused, Refusal::Scheme, 0},
      {"https://user:pw@shop.example/", Kind::Refused, Refusal::Credentials, 0},
      {"https://unknown.example/", Kind::Resolve, Refusal::None, 0},
      {"https://loop.shop.example/", Kind::Blocked, Refusal::None, 0},
      {"https://shop.example/missing", Kind::Status, Refusal::None, 404},
      {"https://shop.example/nowhere", Kind::Location, Refusal::None, 0},
      {"https://shop.example/badlocation", Kind::Location, Refusal::None, 0},
      {"https://shop.example/withuser", Kind::Refused, Refusal::Credentials, 0},
      {"https://shop.example/toloop", Kind::Blocked, Refusal::None, 0},
      {"https://shop.example/big", Kind::TooLarge, Refusal::None, 0},
  };
  for (const auto& c : cases) {
    auto result = fetch(c.url);
    ASSERT_FALSE(result) << c.url;
    EXPECT_EQ(result.failure.kind, c.kind) << c.url;
    EXPECT_EQ(result.failure.refusal, c.refusal) << c.url;
    EXPECT_EQ(result.failure.status, c.status) << c.url;
  }
  // Zero means that blocked hosts were stopped before the connect hook was asked about an address
  // outside its list.
  EXPECT_EQ(redirector().refused(), 0);
}

TEST_F(GuardedFetchTest, NumericHostsAreJudgedAsTheAddressTheyName) {
  for (const char* url : {"https://0x7f000001/", "https://2130706433/", "https://127.1/",
                          "https://[::ffff:127.0.0.1]/", "https://[::1]:8443/",
                          "http://169.254.169.254/latest/meta-data"}) {
    auto result = fetch(url);
    ASSERT_FALSE(result) << url;
    EXPECT_EQ(result.failure.kind, Kind::Blocked) << url;
  }
  // The host already is an address, so no lookup is needed, and the block comes before any
  // connection.
  EXPECT_EQ(resolver().total_calls(), 0);
  EXPECT_EQ(redirector().connections() + redirector().refused(), 0);
}

TEST_F(GuardedFetchTest, TheBlockPredicateAndPortRuleComeFromThePolicy) {
  server().set_routes({{"corp.shop.example/lib.json", {{"body", "{}"}}},
                       {"shop.example/lib.json", {{"body", "[]"}}}});
  auto corp = fetch("https://corp.shop.example/lib.json");
  ASSERT_TRUE(corp);
  EXPECT_EQ(std::string(corp.response->body.begin(), corp.response->body.end()), "{}");

  auto other_port = fetch("https://shop.example:8443/lib.json");
  ASSERT_TRUE(other_port);
  // The hook records the port that the URL asked for, although the connection itself goes to the
  // test server's port.
  EXPECT_EQ(redirector().connected_to().back(), "93.184.216.34:8443");
  EXPECT_EQ(server().requests().back()["headers"]["accept"], "application/json");

  // Both rules change in one copy, so each check below uses a URL that fetched successfully above.
  auto strict = library_like_policy();
  strict.port_rule = FetchPolicy::PortRule::SchemeDefault;
  strict.address_blocked = icon_address_blocked;
  auto refused = guarded_fetch(services(), "https://shop.example:8443/lib.json", strict);
  EXPECT_EQ(refused.failure.refusal, Refusal::Port);
  auto blocked = guarded_fetch(services(), "https://corp.shop.example/lib.json", strict);
  EXPECT_EQ(blocked.failure.kind, Kind::Blocked);
  // A port written out in the URL passes when it equals the scheme's default.
  EXPECT_TRUE(guarded_fetch(services(), "https://shop.example:443/lib.json", strict));
}

TEST_F(GuardedFetchTest, RedirectsUpToTheLimitAreFollowed) {
  json routes;
  // Builds a chain in which /0 leads to /1 and so on up to /5, which leads to /6.
  for (int i = 0; i < 6; ++i) {
    routes["shop.example/" + std::to_string(i)] = redirect("/" + std::to_string(i + 1));
  }
  routes["shop.example/6"] = {{"body", "end"}};
  server().set_routes(routes);

  // From /1 the end is exactly five redirects away, the policy's limit; from /0 it is six.
  auto five = fetch("https://shop.example/1");
  ASSERT_TRUE(five);
  // The response carries the final URL in absolute form, though the locations were only paths.
  EXPECT_EQ(five.response->url.text, "https://shop.example/6");
  EXPECT_EQ(five.response->status, 200);

  auto six = fetch("https://shop.example/0");
  ASSERT_FALSE(six);
  EXPECT_EQ(six.failure.kind, Kind::Redirects);
}

}  // namespace
}  // namespace quillett::net
