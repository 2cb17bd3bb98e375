#pragma once

// A loopback HTTPS server for network tests: a test CA and a certificate for
// shop.example, *.shop.example, other.example, localhost and 127.0.0.1 made
// with the openssl CLI, and a Node https server on 127.0.0.1 that answers the
// routes a test sets. Guarded clients reach it through a connect hook that
// rewrites approved public-looking addresses to the server and refuses the
// rest, so no test can connect to any address but 127.0.0.1; other clients
// use base_url() with ca_file().

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/guarded_fetch.h"
#include "net/http_backend.h"
#include "net/ip_address.h"
#include "platform/fake/temp_dir.h"

extern char** environ;

namespace quillett::net::testing {

class LoopbackHttpsServer {
 public:
  // Makes the certificates and starts the server; fails the test on error.
  LoopbackHttpsServer() {
    const auto& dir = folder_.path();
    std::ofstream(dir / "ext.cnf") << "subjectAltName=DNS:shop.example,DNS:*.shop.example,"
                                      "DNS:other.example,DNS:localhost,IP:127.0.0.1\n"
                                      "basicConstraints=CA:FALSE\n"
                                      "extendedKeyUsage=serverAuth\n";
    const std::string d = dir.string();
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string commands[] = {
        "openssl req -x509" + key + " -keyout " + d + "/ca.key -out " + d +
            "/ca.crt -days 2 -subj /CN=Loopback-Test-CA"
            " -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign,cRLSign",
        "openssl req" + key + " -keyout " + d + "/server.key -out " + d +
            "/server.csr -subj /CN=shop.example",
        "openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.crt -CAkey " + d +
            "/ca.key -CAcreateserial -out " + d + "/server.crt -days 2 -extfile " + d + "/ext.cnf",
    };
    for (const auto& command : commands) {
      if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        error_ = "openssl failed: " + command;
        return;
      }
    }
    start_node();
  }

  ~LoopbackHttpsServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  bool running() const { return port_ != 0; }
  // Why the server is not running.
  const std::string& error() const { return error_; }
  std::uint16_t port() const { return port_; }
  std::string ca_file() const { return (folder_.path() / "ca.crt").string(); }
  // "https://127.0.0.1:<port>", for clients that connect to the server directly.
  std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }

  // Replaces every route. Keys are host + path (with the query), e.g.
  // "shop.example/favicon.ico"; values as https_server.mjs reads them.
  void set_routes(const nlohmann::json& routes) {
    auto file = folder_.path() / "routes.json";
    auto staged = folder_.path() / "routes.json.new";
    std::ofstream(staged) << routes.dump();
    std::filesystem::rename(staged, file);
  }

  // The requests the server received since the last clear, in order.
  std::vector<nlohmann::json> requests() const {
    std::vector<nlohmann::json> list;
    std::ifstream in(folder_.path() / "requests.log");
    for (std::string line; std::getline(in, line);) list.push_back(nlohmann::json::parse(line));
    return list;
  }
  std::vector<std::string> requested_urls() const {
    std::vector<std::string> urls;
    for (const auto& r : requests()) {
      urls.push_back(r["host"].get<std::string>() + r["path"].get<std::string>());
    }
    return urls;
  }
  void clear() {
    set_routes(nlohmann::json::object());
    std::filesystem::remove(folder_.path() / "requests.log");
  }

 private:
  void start_node() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = std::string(QUILLETT_SOURCE_DIR) + "/tests/shell/net/https_server.mjs";
    std::string dir = folder_.path().string();
    std::vector<char*> argv = {const_cast<char*>("node"), script.data(), dir.data(), nullptr};
    int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      pid_ = 0;
      close(out[0]);
      error_ = "could not start node";
      return;
    }
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    port_ = static_cast<std::uint16_t>(std::atoi(line.c_str()));
    if (port_ == 0) error_ = "the test server did not report its port";
  }

  platform::fake::TempDir folder_;
  pid_t pid_ = 0;
  std::uint16_t port_ = 0;
  std::string error_;
};

// A resolver that answers from a table and counts its calls per host. Each
// host has a list of answers, given out in turn; the last one repeats.
class TableResolver {
 public:
  void answer(const std::string& host, std::vector<std::vector<std::string>> answers) {
    std::lock_guard lock(mutex_);
    answers_[host] = std::move(answers);
  }
  int calls(const std::string& host) const {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(host);
    return it == calls_.end() ? 0 : it->second;
  }
  int total_calls() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [host, count] : calls_) total += count;
    return total;
  }

  Resolver resolver() {
    return [this](const std::string& host, std::uint16_t, std::chrono::milliseconds) {
      std::lock_guard lock(mutex_);
      int call = calls_[host]++;
      std::vector<IpAddress> addresses;
      auto it = answers_.find(host);
      if (it == answers_.end() || it->second.empty()) return addresses;
      const auto& texts = it->second[std::min<std::size_t>(call, it->second.size() - 1)];
      for (const auto& text : texts) addresses.push_back(*IpAddress::parse(text));
      return addresses;
    };
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::vector<std::string>>> answers_;
  std::map<std::string, int> calls_;
};

// The connect hook of the tests: sends each connection to one of the
// reachable addresses to the loopback server, counts it, refuses the rest.
class LoopbackRedirector {
 public:
  explicit LoopbackRedirector(std::uint16_t server_port) : server_port_(server_port) {}

  void reachable(std::initializer_list<const char*> addresses) {
    std::lock_guard lock(mutex_);
    for (const char* text : addresses) reachable_.insert(IpAddress::parse(text)->to_string());
  }
  int connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }
  std::vector<std::string> connected_to() const {
    std::lock_guard lock(mutex_);
    return connected_to_;
  }
  int refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
  }
  // Forgets the counts; the reachable addresses stay.
  void reset() {
    std::lock_guard lock(mutex_);
    connected_to_.clear();
    connections_ = 0;
    refused_ = 0;
  }

  ConnectHook hook() {
    return [this](const Endpoint& approved) -> std::optional<Endpoint> {
      std::lock_guard lock(mutex_);
      if (!reachable_.contains(approved.address.to_string())) {
        ++refused_;
        return std::nullopt;
      }
      ++connections_;
      connected_to_.push_back(approved.address.to_string() + ":" + std::to_string(approved.port));
      return Endpoint{IpAddress::v4(127, 0, 0, 1), server_port_};
    };
  }

 private:
  mutable std::mutex mutex_;
  std::uint16_t server_port_;
  std::set<std::string> reachable_;
  std::vector<std::string> connected_to_;
  int connections_ = 0;
  int refused_ = 0;
};

// Base of loopback test suites: one server per suite; each test starts with
// no routes, an empty request log and fresh resolver and redirector.
class LoopbackHttpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_http_backend();
    server_ = new LoopbackHttpsServer();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(server_->running()) << server_->error();
    server_->clear();
    redirector_ = std::make_unique<LoopbackRedirector>(server_->port());
    client_ = make_hop_client({server_->ca_file(), redirector_->hook()});
  }

  LoopbackHttpsServer& server() { return *server_; }
  TableResolver& resolver() { return resolver_; }
  LoopbackRedirector& redirector() { return *redirector_; }
  const HopClient& client() const { return *client_; }
  FetchServices services() { return FetchServices{*client_, resolver_.resolver()}; }

  static inline LoopbackHttpsServer* server_ = nullptr;
  TableResolver resolver_;
  std::unique_ptr<LoopbackRedirector> redirector_;
  std::unique_ptr<HopClient> client_;
};

}  // namespace quillett::net::testing
