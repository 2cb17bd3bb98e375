/*
 * Checks how a request body is decoded by its content type, with three outcomes: parsed JSON, raw
 * bytes or an error text. The two nullable columns of the table select which outcome a row
 * expects.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/request_body.h"

namespace quillett::platform {
namespace {

Bytes bytes_of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST(RequestBody, DecodesByContentType) {
  const struct {
    const char* type;
    const char* body;
    // Being cut matters to JSON alone: "{}" would parse, yet it is refused as too large, while raw
    // bytes are handed on.
    bool cut;
    const char* json;   // the decoded JSON, nullptr: raw bytes
    const char* error;  // nullptr: decoded
  } cases[] = {
      {"application/json", R"({"a":[1,"x"]})", false, R"({"a":[1,"x"]})", nullptr},
      {"", "", false, "{}", nullptr},
      {"text/plain;charset=utf-8", "\"text\"", false, "\"text\"", nullptr},
      {"application/json", "{\"a\":", false, nullptr, "request body is not JSON"},
      {"application/json", "\xff", false, nullptr, "request body is not JSON"},
      {"application/json", "{}", true, nullptr, "request body too large"},
      {"application/octet-stream", "{\"a\":1}", false, nullptr, nullptr},
      {"application/octet-stream; x=1", "\x01\xff", true, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto body = decode_request_body(c.type, bytes_of(c.body), c.cut);
    if (c.error) {
      ASSERT_FALSE(body) << c.type << " " << c.body;
      EXPECT_EQ(body.error(), c.error);
    } else if (c.json) {
      ASSERT_TRUE(body) << body.error();
      EXPECT_FALSE(body->is_raw);
      EXPECT_EQ(body->json, nlohmann::json::parse(c.json)) << c.body;
    } else {
      ASSERT_TRUE(body) << body.error();
      EXPECT_TRUE(body->is_raw);
      // The expected bytes come from a C string, which ends at the first zero byte, so a row
      // cannot hold one.
      EXPECT_EQ(body->bytes, bytes_of(c.body));
    }
  }
}

}  // namespace
}  // namespace quillett::platform
