// compress_image through the real libcurl client against a stand-in service
// on 127.0.0.1, reached under the name tinify.test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "https_fixture.h"
#include "main/dispatch_command.h"
#include "platform/fake/fake_app.h"
#include "tinify/compress_image.h"

namespace quillett::tinify {
namespace {

using nlohmann::json;
using platform::Bytes;
using platform::InvokeBody;
using platform::Reply;

constexpr char kHost[] = "tinify.test";

// A loopback port nothing listens on.
std::uint16_t closed_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0 and bind lets the system pick a free one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // Reads back the port that bind chose. The socket is closed without a call to listen, so it
  // accepted no connection at any time.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  // The port is stored in network byte order.
  return ntohs(address.sin_port);
}

// Encodes independently of the code under test, so the expected headers and bodies are not
// produced by the code they check.
std::string base64_of(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  // Holds the number of unwritten bits minus six, so zero or more means that a full six-bit group
  // is ready. After one byte it is 2, and after writing one group it is -4.
  int bits = -6;
  for (unsigned char c : bytes) {
    value = (value << 8) + c;
    bits += 8;
    while (bits >= 0) {
      out.push_back(kAlphabet[(value >> bits) & 0x3F]);
      bits -= 6;
    }
  }
  // Fills a leftover of two or four bits with zeros on the right. For "a" (0x61) the loop writes Y
  // from the top six bits, the last two bits become 010000, which is Q, and padding gives "YQ==".
  if (bits > -6) out.push_back(kAlphabet[((value << 8) >> (bits + 8)) & 0x3F]);
  while (out.size() % 4) out.push_back('=');
  return out;
}

// Sends compress_image to the suite's loopback server while the command believes it talks to kHost
// on port 443. Each test sets routes, sends a picture and then compares the reply and the server's
// request log.
class CompressImageNetTest : public net::testing::LoopbackHttpsTest {
 protected:
  void SetUp() override {
    LoopbackHttpsTest::SetUp();
    port_ = server().port();
    // The command's own options are copied and kept; only the CA file and the connection target
    // are added for the test.
    auto state = std::make_shared<TinifyState>([this](const net::HttpClientOptions& options) {
      net::HttpClientOptions local = options;
      local.ca_file = server().ca_file();
      // In libcurl's form this maps host and port to another host and port, leaving the URL and
      // Host header alone. port_ is read through this each time the factory runs, so a test can
      // change it after set-up.
      local.connect_to = {std::string(kHost) + ":443:127.0.0.1:" + std::to_string(port_)};
      return net::make_default_http_client(local);
    });
    state->host = kHost;
    state->environment = {};
    state_ = state.get();
    app_.states().manage(state);
    app_.set_command_handler(main::dispatch_command);
  }

  Reply compress(const std::string& picture, const std::string& key = "secret-key") {
    auto pending =
        app_.invoke("compress_image", InvokeBody::from_bytes(Bytes(picture.begin(), picture.end())),
                    {{"x-tinify-key", key}});
    // The reply is filled in by spawned work, so it has to run before the reply is read.
    app_.run_spawned();
    return pending->reply().value_or(Reply::of_error("no answer"));
  }

  // An upload answered with 201 and the given location, and that location's answer.
  void service(const std::string& location, json download) {
    // The result always sits at /output/abc, whatever location is announced, so a test can vary
    // the location's spelling alone. This call replaces all earlier routes.
    server().set_routes(
        {{std::string(kHost) + "/shrink", {{"status", 201}, {"headers", {{"location", location}}}}},
         {std::string(kHost) + "/output/abc", std::move(download)}});
  }

  platform::fake::FakeApp app_;
  TinifyState* state_ = nullptr;
  std::uint16_t port_ = 0;
};

TEST_F(CompressImageNetTest, UploadsThePictureAndReturnsTheResult) {
  // 8 signature bytes and 500 more make 508, one over a multiple of three, so the comparison with
  // the upload also covers base64 padding. The bytes are not valid text, which shows that the body
  // is sent raw.
  const std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(500, '\xAB');
  service("https://tinify.test/output/abc", {{"body", "smaller"}});
  Reply reply = compress(picture);
  ASSERT_EQ(reply.kind, Reply::Kind::Bytes) << reply.error;
  EXPECT_EQ(std::string(reply.bytes.begin(), reply.bytes.end()), "smaller");

  auto requests = server().requests();
  ASSERT_EQ(requests.size(), 2u);
  // Basic authentication joins user and password with a colon: the user is "api" and the key is
  // the password.
  const std::string auth = "Basic " + base64_of("api:secret-key");
  const auto& upload = requests[0];
  EXPECT_EQ(upload["method"], "POST");
  EXPECT_EQ(upload["path"], "/shrink");
  EXPECT_EQ(upload["host"], kHost);
  EXPECT_EQ(upload["headers"]["authorization"], auth);
  EXPECT_EQ(upload["bodyBase64"], base64_of(picture));
  // libcurl gives a POST a form content type by default and can add Expect to larger uploads, so
  // their absence has to be arranged.
  for (const char* absent : {"content-type", "expect", "user-agent", "accept-encoding"}) {
    EXPECT_FALSE(upload["headers"].contains(absent)) << absent;
  }
  EXPECT_EQ(requests[1]["method"], "GET");
  EXPECT_EQ(requests[1]["path"], "/output/abc");
  // The download needs the key as well, not only the upload.
  EXPECT_EQ(requests[1]["headers"]["authorization"], auth);
  EXPECT_FALSE(requests[1]["headers"].contains("user-agent"));
}

TEST_F(CompressImageNetTest, UploadStatusesAndLocationsGiveTheirWords) {
  struct Case {
    json upload;
    const char* error;
  };
  // Only 201 counts as an accepted upload; 200 and 302 do not, even with a good location. The
  // location must be an absolute https URL on the same host without a port, so even the default
  // :443 and a relative path are refused.
  const Case cases[] = {
      {{{"status", 401}}, "key"},
      {{{"status", 415}}, "type"},
      {{{"status", 429}}, "limit"},
      {{{"status", 200}, {"body", "{}"}}, "service"},
      {{{"status", 500}}, "service"},
      {{{"status", 302}, {"headers", {{"location", "https://tinify.test/output/abc"}}}}, "service"},
      {{{"status", 201}}, "service"},
      {{{"status", 201}, {"headers", {{"location", "http://tinify.test/output/abc"}}}}, "service"},
      {{{"status", 201}, {"headers", {{"location", "https://other.example/output/abc"}}}},
       "service"},
      {{{"status", 201}, {"headers", {{"location", "https://tinify.test:8443/output/abc"}}}},
       "service"},
      {{{"status", 201}, {"headers", {{"location", "https://tinify.test:443/output/abc"}}}},
       "service"},
      {{{"status", 201}, {"headers", {{"location", "/output/abc"}}}}, "service"},
  };
  for (const Case& c : cases) {
    // Empties the request log, so the count below belongs to this case alone.
    server().clear();
    // The download route works in every case, so a client that wrongly followed a location to it
    // would be answered and counted.
    server().set_routes({{std::string(kHost) + "/shrink", c.upload},
                         {std::string(kHost) + "/output/abc", {{"body", "x"}}}});
    EXPECT_EQ(compress("picture").error, c.error) << c.upload.dump();
    // Nothing follows a refused upload or location, a redirect included.
    EXPECT_EQ(server().requests().size(), 1u) << c.upload.dump();
  }
}

TEST_F(CompressImageNetTest, DownloadFailuresGiveTheirWords) {
  struct Case {
    const char* what;
    json download;
    const char* error;
  };
  // A null error stands for success. The cut-off row promises 6 bytes and sends 3, which is a
  // network failure, while a declared length one over the maximum is a service failure. A result
  // larger than the 7-byte picture is still accepted.
  const Case cases[] = {
      {"capitals reach the same result", {{"body", "ok"}}, nullptr},
      {"not found", {{"status", 404}}, "service"},
      {"cut off mid-body", {{"body", "abc"}, {"contentLength", 6}}, "network"},
      {"content-length over the largest picture",
       {{"body", "x"}, {"contentLength", kMaxPictureBytes + 1}},
       "service"},
      {"chunked body larger than the picture", {{"chunked", true}, {"padTo", 20000}}, nullptr},
      {"exactly the picture's size", {{"padTo", 7}}, nullptr},
  };
  state_->request_timeout = std::chrono::milliseconds(5000);
  for (const Case& c : cases) {
    // Scheme and host are in capitals in every case, so each success also shows that they are
    // compared without regard to case.
    service("HTTPS://TINIFY.test/output/abc", c.download);
    Reply reply = compress("picture");  // 7 bytes
    if (c.error == nullptr) {
      EXPECT_EQ(reply.kind, Reply::Kind::Bytes) << c.what << ": " << reply.error;
    } else {
      EXPECT_EQ(reply.error, c.error) << c.what;
    }
  }
}

TEST_F(CompressImageNetTest, StallAndRefusedConnectionAreNetworkFailures) {
  // Keeps the wait for the stalled download to about a second.
  state_->request_timeout = std::chrono::milliseconds(1000);
  service("https://tinify.test/output/abc", {{"stall", true}, {"body", "abcdef"}});
  EXPECT_EQ(compress("picture").error, "network");

  // Takes effect because the client factory reads port_ when it runs, not during set-up.
  port_ = closed_port();
  EXPECT_EQ(compress("picture").error, "network");
}

}  // namespace
}  // namespace quillett::tinify
