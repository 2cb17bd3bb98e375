#include <gtest/gtest.h>

#include <string>

#include "curl_init.h"
#include "net/http_client.h"
#include "plain_http_server.h"

namespace quillett::net {
namespace {

using testing::PlainHttpServer;
using testing::RecordedRequest;

HttpResult send(const HttpRequest& request, const HttpClientOptions& options = {}) {
  EXPECT_TRUE(testing::kCurlReady);
  return make_default_http_client(options)->send(request);
}

HttpRequest get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return request;
}

TEST(PlainHttpClient, SendsNoUserAgentAndTheHeadersGiven) {
  PlainHttpServer server([](const RecordedRequest&, PlainHttpServer&) {
    return PlainHttpServer::response(201, "made", "X-Answer: yes\r\n");
  });
  HttpRequest request = get(server.origin() + "/v1/things?x=1");
  request.method = "POST";
  request.body = std::string(2000, 'b');  // long enough that curl would ask for 100-continue
  request.headers = {{"content-type", "application/json"}, {"x-empty", ""}};
  auto result = send(request);
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.response().status, 201);
  EXPECT_EQ(result.response().body, "made");
  const auto& headers = result.response().headers;
  EXPECT_TRUE(std::any_of(headers.begin(), headers.end(), [](const HttpHeader& h) {
    return h.name == "x-answer" && h.value == "yes";
  }));
  const auto seen = server.requests().at(0);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/v1/things?x=1");
  EXPECT_EQ(seen.body, std::string(2000, 'b'));
  EXPECT_FALSE(seen.has("user-agent"));
  EXPECT_FALSE(seen.has("expect"));
  EXPECT_EQ(seen.headers.at("accept"), "*/*");
  EXPECT_EQ(seen.headers.at("content-type"), "application/json");
  EXPECT_TRUE(seen.has("x-empty"));
}

TEST(PlainHttpClient, RefusesHeadersWithControlBytesAndUrlsOutsideTheWeb) {
  PlainHttpServer server(
      [](const RecordedRequest&, PlainHttpServer&) { return PlainHttpServer::response(200, ""); });
  using namespace std::string_literals;
  for (const std::string& value : {"a\r\nX-Injected: 1"s, "a\nb"s, "a\x01"s, "a\x7F"s, "a\0b"s}) {
    HttpRequest request = get(server.origin() + "/");
    request.headers = {{"authorization", value}};
    auto result = send(request);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, HttpFailure::InvalidRequest);
  }
  HttpRequest tabbed = get(server.origin() + "/");
  tabbed.headers = {{"authorization", "Bearer a\tb"}};
  EXPECT_TRUE(send(tabbed).ok());

  for (const char* url : {"ftp://127.0.0.1/", "file:///etc/passwd", "not a url"}) {
    auto result = send(get(url));
    ASSERT_FALSE(result.ok()) << url;
    EXPECT_EQ(result.error().kind, HttpFailure::InvalidRequest) << url;
  }
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(PlainHttpClient, RedirectsChangeMethodAsBrowsersDoAndStopAfterTheLimit) {
  PlainHttpServer server([](const RecordedRequest& request, PlainHttpServer&) {
    if (request.target.starts_with("/status/")) {
      return PlainHttpServer::redirect(std::stoi(request.target.substr(8)), "/landed");
    }
    if (request.target.starts_with("/chain/")) {
      const int left = std::stoi(request.target.substr(7));
      if (left > 0) return PlainHttpServer::redirect(302, "/chain/" + std::to_string(left - 1));
      return PlainHttpServer::response(200, "end");
    }
    if (request.target == "/ftp") return PlainHttpServer::redirect(302, "ftp://127.0.0.1/");
    return PlainHttpServer::response(200, request.method + " " + request.body);
  });
  const std::pair<int, const char*> cases[] = {
      {301, "GET "}, {302, "GET "}, {303, "GET "}, {307, "POST data"}, {308, "POST data"}};
  for (const auto& [status, answer] : cases) {
    HttpRequest request = get(server.origin() + "/status/" + std::to_string(status));
    request.method = "POST";
    request.body = "data";
    request.headers = {{"content-type", "text/plain"}};
    auto result = send(request);
    ASSERT_TRUE(result.ok()) << status;
    EXPECT_EQ(result.response().body, answer) << status;
    EXPECT_EQ(server.requests().back().has("content-type"), std::string(answer) != "GET ");
  }

  auto ten = send(get(server.origin() + "/chain/10"));
  ASSERT_TRUE(ten.ok());
  EXPECT_EQ(ten.response().body, "end");
  auto eleven = send(get(server.origin() + "/chain/11"));
  ASSERT_FALSE(eleven.ok());
  EXPECT_EQ(eleven.error().kind, HttpFailure::Transport);
  HttpClientOptions none;
  none.max_redirects = 0;
  EXPECT_FALSE(send(get(server.origin() + "/chain/1"), none).ok());

  auto ftp = send(get(server.origin() + "/ftp"));
  ASSERT_FALSE(ftp.ok());
  EXPECT_EQ(ftp.error().kind, HttpFailure::Transport);
}

TEST(PlainHttpClient, CapsTheBodyByAnnouncedLengthAndByBytesReceived) {
  PlainHttpServer server([](const RecordedRequest& request, PlainHttpServer&) {
    const std::size_t size = std::stoul(request.target.substr(request.target.rfind('/') + 1));
    if (request.target.starts_with("/chunked/")) {
      std::string chunks =
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
      char length[32];
      std::snprintf(length, sizeof length, "%zx\r\n", size);
      return chunks + length + std::string(size, 'c') + "\r\n0\r\n\r\n";
    }
    return PlainHttpServer::response(200, std::string(size, 'l'));
  });
  HttpClientOptions options;
  options.max_body_bytes = 1000;
  for (const char* kind : {"/length/", "/chunked/"}) {
    auto exact = send(get(server.origin() + kind + "1000"), options);
    ASSERT_TRUE(exact.ok()) << kind << exact.error().message;
    EXPECT_EQ(exact.response().body.size(), 1000u);
    auto over = send(get(server.origin() + kind + "1001"), options);
    ASSERT_FALSE(over.ok()) << kind;
    EXPECT_EQ(over.error().kind, HttpFailure::TooLarge) << kind;
  }
}

TEST(PlainHttpClient, TheOriginCheckUsesTheClientsOwnReading) {
  PlainHttpServer server(
      [](const RecordedRequest&, PlainHttpServer&) { return PlainHttpServer::response(200, ""); });
  HttpRequest request = get(server.origin() + "/v1");
  request.expected_origin = server.origin();
  EXPECT_TRUE(send(request).ok());
  request.expected_origin = "http://localhost:" + std::to_string(server.port());
  auto refused = send(request);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, HttpFailure::OriginMismatch);
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace quillett::net
