/*
 * Runs check_update against small HTTP servers inside the test process and compares the JSON reply
 * with the expected one. The fixture feeds the check from a map instead of the process environment
 * and counts the clients made, while the transfers themselves go through the default HTTP client.
 * Several handlers read a local variable by reference, so a test changes the feed between two
 * checks by assigning that variable. A check that finds a newer version also stores its download
 * page in the fixture, where later checks of the same test still see it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "curl_init.h"
#include "net/http_client.h"
#include "plain_http_server.h"
#include "update/update_check.h"

namespace quillett::update {
namespace {

using net::testing::PlainHttpServer;
using net::testing::RecordedRequest;
using nlohmann::json;

constexpr const char* kOwnVersion = "1.2.3";

class UpdateCheckTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no transfer starts unless curl is
  // ready.
  void SetUp() override { ASSERT_TRUE(net::testing::kCurlReady); }

  json check(const std::map<std::string, std::string>& environment) {
    UpdateNetwork network;
    // The map is captured by copy, so the lookup owns its values. A missing name reads as nullopt
    // and an empty value as an empty string, which keeps the two inputs apart.
    network.environment = [environment](const std::string& name) -> std::optional<std::string> {
      auto it = environment.find(name);
      if (it == environment.end()) return std::nullopt;
      return it->second;
    };
    network.make_client = [this](const net::HttpClientOptions& options) {
      ++clients_;
      return net::make_default_http_client(options);
    };
    return check_update(network, kOwnVersion, download_url_);
  }

  json check_feed(const std::string& url) { return check({{kUpdateUrlVariable, url}}); }

  int clients_ = 0;
  SharedText download_url_;
};

std::string feed(const json& document) {
  return PlainHttpServer::response(200, document.dump());
}

TEST_F(UpdateCheckTest, WithoutAFeedUrlNothingIsAsked) {
  EXPECT_EQ(check({}), json({{"status", "disabled"}}));
  EXPECT_EQ(check_feed(""), json({{"status", "disabled"}}));
  // 0xC3 opens a two-byte UTF-8 sequence that never continues, so the value is not text and counts
  // as no feed at all.
  EXPECT_EQ(check_feed("\xC3"), json({{"status", "disabled"}}));
  EXPECT_EQ(clients_, 0);
  for (const char* url : {"   ", "no url", "file:///etc/hostname", "ftp://127.0.0.1/feed"}) {
    EXPECT_EQ(check_feed(url), json({{"status", "error"}})) << url;
  }
}

TEST_F(UpdateCheckTest, ComparesTheFeedVersionWithItsOwn) {
  json document;
  PlainHttpServer server([&](const RecordedRequest&, PlainHttpServer&) { return feed(document); });
  const std::string url = server.origin() + "/feed.json";
  // Parts compare as numbers: 1.10.0 is newer than 1.2.3 because 10 > 2, though it sorts lower as
  // text. The version is held as json so that a row can send the bare number 13.
  const struct {
    json version;
    const char* status;
  } cases[] = {
      {"1.2.3", "current"},  {" v1.2.3 ", "current"}, {"1.2.2", "current"},
      {"0.9.99", "current"}, {"1.2.4", "available"},  {"1.10.0", "available"},
      {"1.3", "error"},      {"1.3.0-beta", "error"}, {13, "error"},
  };
  for (const auto& c : cases) {
    document = {{"version", c.version}, {"url", "https://example.com/dl"}};
    EXPECT_EQ(check_feed(url)["status"], c.status) << c.version;
  }
  auto seen = server.requests().at(0);
  EXPECT_EQ(seen.headers.at("cache-control"), "no-store");
  EXPECT_FALSE(seen.has("user-agent"));
}

TEST_F(UpdateCheckTest, ANewerVersionBringsItsNotesAndDownloadPage) {
  json document;
  PlainHttpServer server([&](const RecordedRequest&, PlainHttpServer&) { return feed(document); });
  const std::string url = server.origin() + "/feed.json";

  // Five notes go in and four come out: blanks are trimmed, 7 and the object turn into their JSON
  // text, the empty note is dropped and 100 letters are cut to 80.
  document = {{"version", " v2.0.0 "},
              {"url", " https://Example.com/dl "},
              {"notes", json::array({"  first  ", 7, {{"a", 1}}, "", std::string(100, 'n')})}};
  EXPECT_EQ(check_feed(url), json({{"status", "available"},
                                   {"version", "2.0.0"},
                                   {"notes", {"first", "7", "{\"a\":1}", std::string(80, 'n')}}}));
  EXPECT_EQ(download_url_.get(), "https://example.com/dl");

  document = {
      {"version", "2.0.1"}, {"url", "https://example.com/new"}, {"notes", "a\n\n b\nc\nd\ne\nf"}};
  // The text is split into lines; the blank one is dropped and only the first five remain, so "f"
  // is lost.
  EXPECT_EQ(check_feed(url)["notes"], json({"a", "b", "c", "d", "e"}));
  EXPECT_EQ(download_url_.get(), "https://example.com/new");

  for (json page : {json("http://example.com/dl"), json("not a url"), json(5)}) {
    document = {{"version", "3.0.0"}, {"url", page}};
    EXPECT_EQ(check_feed(url), json({{"status", "error"}})) << page;
  }
  // The refused pages left the last good one in place.
  EXPECT_EQ(download_url_.get(), "https://example.com/new");
}

TEST_F(UpdateCheckTest, ANoteNestedTooDeepIsLeftOutRatherThanOverflowingTheStack) {
  const std::size_t depth = 400'000;  // the feed stays under its cap
  const std::string body =
      R"({"version":"9.0.0","url":"https://example.com/","notes":["first",[[1]],)" +
      std::string(depth, '[') + std::string(depth, ']') + R"(,"last"]})";
  // The brackets alone take 800,000 bytes. A body over the cap would be refused for its size and
  // prove nothing about depth.
  ASSERT_LT(body.size(), kFeedCap);
  PlainHttpServer server([&](const RecordedRequest&, PlainHttpServer&) {
    return PlainHttpServer::response(200, body);
  });
  auto reply = check_feed(server.origin() + "/feed.json");
  EXPECT_EQ(reply["status"], "available");
  EXPECT_EQ(reply["notes"], json({"first", "[[1]]", "last"}));
}

TEST_F(UpdateCheckTest, RedirectsUpToTenAndOnlyToTheWeb) {
  PlainHttpServer server([](const RecordedRequest& request, PlainHttpServer&) {
    if (request.target == "/file") return PlainHttpServer::redirect(302, "file:///etc/hostname");
    // The path is the number of redirects left: /10 leads through /9 down to /0, which makes ten,
    // and /11 needs one too many.
    int hops = std::stoi(request.target.substr(1));
    if (hops == 0) return feed({{"version", "1.0.0"}, {"url", "https://example.com/"}});
    return PlainHttpServer::redirect(302, "/" + std::to_string(hops - 1));
  });
  EXPECT_EQ(check_feed(server.origin() + "/10")["status"], "current");
  EXPECT_EQ(check_feed(server.origin() + "/11")["status"], "error");
  EXPECT_EQ(check_feed(server.origin() + "/file")["status"], "error");
}

TEST_F(UpdateCheckTest, FailuresOfTheExchangeAreErrors) {
  std::string answer;
  PlainHttpServer server([&](const RecordedRequest&, PlainHttpServer&) { return answer; });
  const std::string url = server.origin() + "/feed.json";
  // The padding alone fills the cap, so the body exceeds it. The rest is a valid newer version,
  // which leaves size as the reason to fail.
  const std::string big = "{\"version\":\"9.0.0\",\"url\":\"https://example.com/\",\"pad\":\"" +
                          std::string(kFeedCap, 'x') + "\"}";
  for (const std::string& reply :
       {PlainHttpServer::response(404, "{}"), PlainHttpServer::response(200, "<html>"),
        PlainHttpServer::response(200, "[1,2]"), PlainHttpServer::response(200, big)}) {
    answer = reply;
    EXPECT_EQ(check_feed(url), json({{"status", "error"}})) << reply.substr(0, 40);
  }
}

TEST_F(UpdateCheckTest, TheFeedIsFetchedThroughTheEnvironmentsProxy) {
  PlainHttpServer proxy([](const RecordedRequest&, PlainHttpServer&) {
    return feed({{"version", "5.0.0"}, {"url", "https://example.com/dl"}});
  });
  auto reply = check(
      {{kUpdateUrlVariable, "http://updates.example/feed.json"}, {"HTTP_PROXY", proxy.origin()}});
  EXPECT_EQ(reply["status"], "available");
  ASSERT_EQ(proxy.requests().size(), 1u);
  // An HTTP proxy is sent the whole URL as the target, where an origin server would see just
  // /feed.json.
  EXPECT_EQ(proxy.requests()[0].target, "http://updates.example/feed.json");
}

}  // namespace
}  // namespace quillett::update
