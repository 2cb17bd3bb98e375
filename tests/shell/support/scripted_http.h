#pragma once

// An HTTP client in memory for the shell's unit tests: records what would be sent and the
// options of every client made, answers from a script, then with `when_out` once it runs out.

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "net/http_client.h"

namespace quillett::test_support {

struct ScriptedHttp {
  explicit ScriptedHttp(net::HttpResult when_out) : when_out(std::move(when_out)) {}

  std::vector<net::HttpRequest> sent;
  std::vector<net::HttpClientOptions> options;
  std::deque<net::HttpResult> answers;
  net::HttpResult when_out;

  net::HttpClientFactory factory() {
    return [this](const net::HttpClientOptions& opts) -> std::unique_ptr<net::HttpClient> {
      options.push_back(opts);
      return std::make_unique<Client>(*this);
    };
  }

  struct Client : net::HttpClient {
    explicit Client(ScriptedHttp& owner) : owner(owner) {}
    net::HttpResult send(const net::HttpRequest& request) override {
      owner.sent.push_back(request);
      if (owner.answers.empty()) return owner.when_out;
      auto answer = owner.answers.front();
      owner.answers.pop_front();
      return answer;
    }
    ScriptedHttp& owner;
  };
};

}  // namespace quillett::test_support
