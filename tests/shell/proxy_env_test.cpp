/*
 * Checks which proxy is chosen for a scheme and host, given a set of environment variables. Each
 * row becomes a lookup function over its own map, so the machine's real settings play no part in
 * it. An empty result stands for a direct connection.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "net/proxy_env.h"

namespace quillett::net {
namespace {

// The map moves into the closure, so the returned lookup owns its values and can outlive the
// argument.
Environment env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

struct ProxyCase {
  std::map<std::string, std::string> env;
  const char* scheme;
  const char* host;
  const char* proxy;
};

TEST(ProxyEnv, ChoosesTheProxyForSchemeAndHost) {
  // A lower-case name wins over its upper-case twin, and the scheme's own variable over the one
  // for all schemes, which also steps in when the former is empty. An exclusion covers subdomains
  // but stops at a dot: example.com matches api.example.com and not badexample.com. Loopback hosts
  // go direct without any exclusion, while 127.0.0.1.example is an ordinary name.
  const ProxyCase cases[] = {
      {{}, "https", "api.example.com", ""},
      {{{"HTTP_PROXY", "http://p:1"}}, "http", "api.example.com", "http://p:1"},
      {{{"HTTP_PROXY", "http://p:1"}}, "https", "api.example.com", ""},
      {{{"http_proxy", "http://low:1"}, {"HTTP_PROXY", "http://up:1"}},
       "http",
       "a.example",
       "http://low:1"},
      {{{"HTTPS_PROXY", "http://s:1"}, {"HTTP_PROXY", "http://p:1"}},
       "https",
       "a.example",
       "http://s:1"},
      {{{"https_proxy", "http://s:1"}}, "https", "a.example", "http://s:1"},
      {{{"ALL_PROXY", "socks5://all:1"}}, "https", "a.example", "socks5://all:1"},
      {{{"all_proxy", "socks5://all:1"}, {"HTTPS_PROXY", "http://s:1"}},
       "https",
       "a.example",
       "http://s:1"},
      {{{"HTTPS_PROXY", ""}, {"ALL_PROXY", "http://all:1"}}, "https", "a.example", "http://all:1"},
      {{{"HTTPS_PROXY", "http://s:1"}, {"NO_PROXY", "example.com"}},
       "https",
       "api.example.com",
       ""},
      {{{"HTTPS_PROXY", "http://s:1"}, {"no_proxy", ".example.com"}}, "https", "example.com", ""},
      {{{"HTTPS_PROXY", "http://s:1"}, {"NO_PROXY", "other.org, *.example.com"}},
       "https",
       "API.example.com",
       ""},
      {{{"HTTPS_PROXY", "http://s:1"}, {"NO_PROXY", "example.com"}},
       "https",
       "badexample.com",
       "http://s:1"},
      {{{"HTTPS_PROXY", "http://s:1"}, {"NO_PROXY", "example.com:443"}},
       "https",
       "example.com",
       ""},
      {{{"HTTPS_PROXY", "http://s:1"}, {"NO_PROXY", "*"}}, "https", "a.example", ""},
      {{{"HTTPS_PROXY", "http://s:1"}, {"NO_PROXY", "[fd00::1]"}}, "https", "[fd00::1]", ""},
      {{{"HTTP_PROXY", "http://p:1"}}, "http", "localhost", ""},
      {{{"HTTP_PROXY", "http://p:1"}}, "http", "127.0.0.1", ""},
      {{{"HTTP_PROXY", "http://p:1"}}, "http", "127.3.4.5", ""},
      {{{"ALL_PROXY", "http://p:1"}}, "http", "[::1]", ""},
      {{{"HTTP_PROXY", "http://p:1"}}, "http", "127.0.0.1.example", "http://p:1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proxy_for(env_of(c.env), c.scheme, c.host), c.proxy) << c.scheme << "://" << c.host;
  }
  // A default-made Environment must give a direct connection too.
  EXPECT_EQ(proxy_for(Environment{}, "https", "a.example"), "");
}

}  // namespace
}  // namespace quillett::net
