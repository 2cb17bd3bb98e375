/*
 * Runs a table of endpoint strings through check_ai_endpoint and compares either the origin that
 * url_origin takes from the accepted value or the exact refusal text. A row with a non-empty
 * origin must be accepted and a row with an empty one refused, so one loop covers both outcomes.
 */
#include <gtest/gtest.h>

#include <string>

#include "ai/ai_keys.h"

namespace quillett::ai {
namespace {

struct EndpointCase {
  const char* input;
  const char* origin;  // empty: refused with `error`
  const char* error;
};

TEST(AiEndpoint, AcceptsHttpsAndLoopbackHttpWithTheirOrigins) {
  // Expected origins are in normal form: scheme and host in lower case, the default port dropped
  // (443 for https, 80 for http) while 8443 stays, user info and path gone. A backslash ends the
  // host as a slash does, so the row with two example hosts yields a.example.
  const EndpointCase cases[] = {
      {"HTTP://LOCALHOST:11434/v1", "http://localhost:11434", ""},
      {"  https://API.Example.com/v1  ", "https://api.example.com", ""},
      {"https://api.example.com:443/v1", "https://api.example.com", ""},
      {"https://api.example.com:8443/v1", "https://api.example.com:8443", ""},
      {"http://127.0.0.1/v1", "http://127.0.0.1", ""},
      {"http://127.0.0.1:80/v1", "http://127.0.0.1", ""},
      {"http://[::1]:1234/v1", "http://[::1]:1234", ""},
      {"http://[0:0::1]/", "http://[::1]", ""},
      {"https://127.0.0.2/v1", "https://127.0.0.2", ""},
      {"https://a.example\\@b.example/", "https://a.example", ""},
      {"https://user:pw@api.example.com/", "https://api.example.com", ""},
      {"https://例子.测试/v1", "https://xn--fsqu00a.xn--0zwm56d", ""},
      {"https://0x7f.1/", "https://127.0.0.1", ""},
      {"http://127.0.0.2/v1", "", kTextNeedsHttps},
      {"http://api.example.com/v1", "", kTextNeedsHttps},
      {"http://localhost.example/", "", kTextNeedsHttps},
      {"ftp://api.example.com/", "", kTextNeedsHttps},
      {"mailto:someone@example.com", "", kTextNeedsHttps},
      {"api.example.com/v1", "", kTextInvalidEndpoint},
      {"", "", kTextInvalidEndpoint},
      {"https://", "", kTextInvalidEndpoint},
      {"https://exa mple.com/", "", kTextInvalidEndpoint},
      {"https://api.example.com:99999/", "", kTextInvalidEndpoint},
      {"https://api.example.com:8a/", "", kTextInvalidEndpoint},
      {"https://[::1/", "", kTextInvalidEndpoint},
      {"https://1.2.3.256/", "", kTextInvalidEndpoint},
  };
  for (const auto& c : cases) {
    auto checked = check_ai_endpoint(c.input);
    if (*c.origin) {
      // Stops at the first wrong refusal, because the next line needs a value to read.
      ASSERT_TRUE(checked) << c.input << ": " << checked.error();
      EXPECT_EQ(url_origin(checked.value()), c.origin) << c.input;
    } else {
      ASSERT_FALSE(checked) << c.input;
      EXPECT_EQ(checked.error(), c.error) << c.input;
    }
  }
}

}  // namespace
}  // namespace quillett::ai
