#include <gtest/gtest.h>

#include <string>

#include "ai/ai_keys.h"
#include "ai/web_url.h"

namespace quillett::ai {
namespace {

struct EndpointCase {
  const char* input;
  const char* origin;  // empty: refused with `error`
  const char* error;
};

TEST(AiEndpoint, AcceptsHttpsAndLoopbackHttpWithTheirOrigins) {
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
      ASSERT_TRUE(checked) << c.input << ": " << checked.error();
      EXPECT_EQ(url_origin(checked.value()), c.origin) << c.input;
    } else {
      ASSERT_FALSE(checked) << c.input;
      EXPECT_EQ(checked.error(), c.error) << c.input;
    }
  }
}

TEST(WebUrl, SerialisesAsTheUrlStandardDoes) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTPS://Api.Example.COM", "https://api.example.com/"},
      {"https://a.example\\@b.example/", "https://a.example/@b.example/"},
      {"https:\\\\api.example.com\\v1\\chat", "https://api.example.com/v1/chat"},
      {"https://api.example.com/a/./b/../c/%2e%2E/d", "https://api.example.com/a/d"},
      {"https://api.example.com/x y?q=a b'#f g", "https://api.example.com/x%20y?q=a%20b%27#f%20g"},
      {"https://api.example.com/\xE8\xB7\xAF", "https://api.example.com/%E8%B7%AF"},
      {"https://u ser:p@ss@api.example.com/", "https://u%20ser:p%40ss@api.example.com/"},
      {"https://api.exa\tmple.com/v\n1", "https://api.example.com/v1"},
      {"http://[2001:DB8:0:0:1:0:0:1]:8080/", "http://[2001:db8::1:0:0:1]:8080/"},
      {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://%6C%6Fcalhost:1/", "http://localhost:1/"},
  };
  for (const auto& [input, href] : cases) {
    auto url = parse_web_url(input);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->href(), href) << input;
  }
}

}  // namespace
}  // namespace quillett::ai
