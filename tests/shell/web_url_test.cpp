#include "net/web_url.h"

#include <gtest/gtest.h>

#include <utility>

namespace quillett::net {
namespace {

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
}  // namespace quillett::net
