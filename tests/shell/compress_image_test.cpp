/*
 * Drives the compress_image command through the dispatcher against a scripted HTTP client, which
 * hands out http_.answers in order and records requests in http_.sent and client settings in
 * http_.options. A successful call makes two requests: a POST to /shrink, whose 201 answer carries
 * a location header, then a GET of that location for the resulting bytes. Failures come back as a
 * single word such as "key", "network" or "service". result_url, which decides whether a location
 * is acceptable, is also tested on its own.
 */
#include "tinify/compress_image.h"

#include <gtest/gtest.h>

#include <memory>

#include "main/dispatch_command.h"
#include "platform/fake/fake_app.h"
#include "support/scripted_http.h"

namespace quillett::tinify {
namespace {

using platform::Bytes;
using platform::Headers;
using platform::InvokeBody;
using platform::Reply;
using test_support::ScriptedHttp;

// The answer to a successful upload. The address for the download is taken from the header.
net::HttpResponse created(const std::string& location) {
  return {201, {{"location", location}}, R"({"output":{}})"};
}

class CompressImageTest : public ::testing::Test {
 protected:
  CompressImageTest() {
    auto state = std::make_shared<TinifyState>(http_.factory());
    state->host = "tinify.test";
    state_ = state.get();
    app_.states().manage(state);
    app_.set_command_handler(main::dispatch_command);
  }

  // The command answers from the worker pool, so run_spawned has to come before the reply is read.
  // If there is still none, the fallback error lets the test carry on and fail on a text that
  // matches no expected word.
  Reply call(InvokeBody body, Headers headers) {
    auto pending = app_.invoke("compress_image", std::move(body), std::move(headers));
    EXPECT_TRUE(pending->handled());
    app_.run_spawned();
    auto reply = pending->reply();
    EXPECT_TRUE(reply);
    return reply.value_or(Reply::of_error("no answer"));
  }
  Reply compress(Bytes picture, const std::string& key = "k") {
    return call(InvokeBody::from_bytes(std::move(picture)), {{"x-tinify-key", key}});
  }

  platform::fake::FakeApp app_;
  ScriptedHttp http_{net::HttpError{net::HttpFailure::Transport, "none"}};
  TinifyState* state_ = nullptr;
};

TEST_F(CompressImageTest, BodyAndKeyAreCheckedBeforeAnyRequest) {
  struct Case {
    const char* what;
    InvokeBody body;
    Headers headers;
    const char* error;
  };
  const Headers good_key{{"x-tinify-key", "k"}};
  // The size limit is exceeded by a single byte here; the next test sends exactly kMaxPictureBytes
  // and succeeds. A key made of blanks is empty once trimmed, so it counts as missing.
  const Case cases[] = {
      {"empty body", InvokeBody::from_bytes({}), good_key, "input"},
      {"JSON body", InvokeBody::from_json({{"bytes", "abc"}}), good_key, "input"},
      {"one byte over", InvokeBody::from_bytes(Bytes(kMaxPictureBytes + 1, 7)), good_key, "input"},
      {"no key header", InvokeBody::from_bytes({1}), {}, "key"},
      {"non-ASCII key", InvokeBody::from_bytes({1}), {{"x-tinify-key", "ab\xC3"}}, "key"},
      {"blank key", InvokeBody::from_bytes({1}), {{"x-tinify-key", "  \t "}}, "key"},
  };
  for (const Case& c : cases) {
    Reply reply = call(c.body, c.headers);
    EXPECT_EQ(reply.kind, Reply::Kind::Error) << c.what;
    EXPECT_EQ(reply.error, c.error) << c.what;
  }
  EXPECT_TRUE(http_.sent.empty());
}

TEST_F(CompressImageTest, LargestBodyAndTrimmedKeyReachTheServiceAndTheResultIsReturned) {
  http_.answers = {created("https://tinify.test/output/abc"), net::HttpResponse{200, {}, "sm"}};
  Reply reply = compress(Bytes(kMaxPictureBytes, 9), " k\t");
  ASSERT_EQ(reply.kind, Reply::Kind::Bytes) << reply.error;
  EXPECT_EQ(reply.bytes, (Bytes{'s', 'm'}));

  ASSERT_EQ(http_.sent.size(), 2u);
  const auto& upload = http_.sent[0];
  EXPECT_EQ(upload.method, "POST");
  EXPECT_EQ(upload.url, "https://tinify.test/shrink");
  // The origin is the scheme and host alone, without the path.
  EXPECT_EQ(upload.expected_origin, "https://tinify.test");
  EXPECT_EQ(upload.body->size(), kMaxPictureBytes);
  // "api:k" in base64: the key lost its blanks.
  ASSERT_EQ(upload.headers.size(), 1u);
  EXPECT_EQ(upload.headers[0].name, "authorization");
  EXPECT_EQ(upload.headers[0].value, "Basic YXBpOms=");
  // The download goes to the address from the location header and carries the same authorization
  // as the upload.
  const auto& download = http_.sent[1];
  EXPECT_EQ(download.method, "GET");
  EXPECT_EQ(download.url, "https://tinify.test/output/abc");
  EXPECT_EQ(download.expected_origin, "https://tinify.test");
  EXPECT_EQ(download.headers.size(), 1u);
  EXPECT_EQ(download.headers[0].value, "Basic YXBpOms=");

  ASSERT_EQ(http_.options.size(), 2u);
  for (const auto& options : http_.options) {
    // With redirects off, a 302 comes back as an answer of its own, which AnswersMapToOneWord
    // expects to become "service".
    EXPECT_FALSE(options.follow_redirects);
    EXPECT_EQ(options.timeout, std::chrono::milliseconds(30000));
  }
  EXPECT_EQ(http_.options[1].max_body_bytes, kMaxPictureBytes);
}

TEST_F(CompressImageTest, AResultLargerThanThePictureComesBackForThePageToKeepThePicture) {
  http_.answers = {created("https://tinify.test/output/abc"),
                   net::HttpResponse{200, {}, std::string(50, 'L')}};
  Reply reply = compress(Bytes(10, 1));
  ASSERT_EQ(reply.kind, Reply::Kind::Bytes) << reply.error;
  EXPECT_EQ(reply.bytes.size(), 50u);
  ASSERT_EQ(http_.options.size(), 2u);
  // The download is capped at the general maximum and not at the picture's own size, so 50 bytes
  // are returned for a picture of 10.
  EXPECT_EQ(http_.options[1].max_body_bytes, kMaxPictureBytes);
}

TEST_F(CompressImageTest, AnswersMapToOneWord) {
  struct Case {
    std::vector<net::HttpResult> answers;
    const char* error;
  };
  using net::HttpError;
  using net::HttpFailure;
  // Rows with one answer fail at the upload, where even a 200 is refused because 201 is expected.
  // Rows starting with created() fail at the download. A timeout or transport failure is "network"
  // in either step, while a download that is too large is "service".
  const Case cases[] = {
      {{net::HttpResponse{401, {}, ""}}, "key"},
      {{net::HttpResponse{415, {}, ""}}, "type"},
      {{net::HttpResponse{429, {}, ""}}, "limit"},
      {{net::HttpResponse{200, {}, "done"}}, "service"},
      {{net::HttpResponse{500, {}, ""}}, "service"},
      {{net::HttpResponse{302, {{"location", "https://tinify.test/output/a"}}, ""}}, "service"},
      {{HttpError{HttpFailure::Timeout, ""}}, "network"},
      {{HttpError{HttpFailure::Transport, ""}}, "network"},
      {{created("https://tinify.test/output/a"), net::HttpResponse{404, {}, ""}}, "service"},
      {{created("https://tinify.test/output/a"), HttpError{HttpFailure::Transport, ""}}, "network"},
      {{created("https://tinify.test/output/a"), HttpError{HttpFailure::TooLarge, ""}}, "service"},
  };
  for (const Case& c : cases) {
    // Replaces the whole script, so an answer left unused by one row cannot reach the next.
    http_.answers.assign(c.answers.begin(), c.answers.end());
    Reply reply = compress({1, 2, 3});
    EXPECT_EQ(reply.kind, Reply::Kind::Error) << c.error;
    EXPECT_EQ(reply.error, c.error);
  }
}

TEST_F(CompressImageTest, NoClientIsAServiceFailure) {
  // A factory that gives a null client must lead to an error reply rather than a crash.
  state_->http = [](const net::HttpClientOptions&) { return std::unique_ptr<net::HttpClient>(); };
  EXPECT_EQ(compress({1}).error, "service");
}

TEST(ResultUrl, OnlyAbsoluteHttpsOnTheServiceHostWithoutAPort) {
  struct Case {
    const char* location;
    const char* url;  // nullptr: refused
  };
  // Accepted addresses come back normalised: scheme and host in lower case, the path unchanged,
  // and an empty path as "/". A port is refused even when it is the default 443 or empty after the
  // colon, and so is a user part. The host must match as a whole, so tinify.test.other.test fails.
  // The last row holds one backslash, which some URL parsers read as a slash and others do not, so
  // they would disagree on the host.
  const Case cases[] = {
      {"https://tinify.test/output/x", "https://tinify.test/output/x"},
      {"HTTPS://Tinify.TEST/output/x", "https://tinify.test/output/x"},
      {"https://tinify.test:443/output/x", nullptr},
      {"https://tinify.test", "https://tinify.test/"},
      {"http://tinify.test/output/x", nullptr},
      {"https://other.test/output/x", nullptr},
      {"https://tinify.test.other.test/x", nullptr},
      {"https://tinify.test:8443/output/x", nullptr},
      {"https://tinify.test:/output/x", nullptr},
      {"https://user@tinify.test/output/x", nullptr},
      {"https://other.test@tinify.test/x", nullptr},
      {"/output/x", nullptr},
      {"//tinify.test/output/x", nullptr},
      {"", nullptr},
      {"https://tinify.test/out put", nullptr},
      {"https://tinify.test/\x80", nullptr},
      {"https://tinify.test\\@other.test/", nullptr},
  };
  for (const Case& c : cases) {
    auto url = result_url(c.location, "tinify.test");
    if (c.url == nullptr) {
      EXPECT_FALSE(url) << c.location << " gave " << url.value_or("");
    } else {
      EXPECT_EQ(url, std::optional<std::string>(c.url)) << c.location;
    }
  }
}

TEST_F(CompressImageTest, MissingOrBadLocationIsAServiceFailure) {
  const char* locations[] = {"", "http://tinify.test/x", "https://tinify.test:8443/x",
                             "https://tinify.test:443/x"};
  for (const char* location : locations) {
    http_.answers = {net::HttpResponse{201, {}, ""}};
    // The empty entry stands for an answer with no location header at all.
    if (*location) http_.answers.front().response().headers.push_back({"location", location});
    EXPECT_EQ(compress({1}).error, "service") << location;
  }
  // Four locations give four uploads.
  EXPECT_EQ(http_.sent.size(), std::size(locations));  // no download was tried
}

}  // namespace
}  // namespace quillett::tinify
