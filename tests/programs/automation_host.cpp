// A test program: the real application (page, commands, states) plus a source
// of automation requests on a per-user Unix-domain socket, so the whole-app
// tests can drive the page's executor as another program would. Never
// installed; the shipped binary opens no such channel.
//
// Socket: <runtime folder>/<identifier>-automation-test (folder 0700, socket
// 0600, peers of other users refused). One JSON line per connection:
//   {"command": <any JSON>, "timeoutMs": n}  ->  the page's response, or {"timeout": true}
//   {"probe": "waiting"}                      ->  {"waiting": <entries in the table>}
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation/bridge_state.h"
#include "flush/handshake.h"
#include "main/app_main.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/single_instance.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using quillett::automation::Bridge;
using quillett::automation::ReplySlot;
using quillett::platform::App;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxLine = 1u << 20;
constexpr char kCommandEvent[] = "quillet:automation-command";

bool peer_is_us(int fd) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

bool read_line(int fd, std::string& line) {
  char buffer[4096];
  while (line.find('\n') == std::string::npos) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !line.empty();
    line.append(buffer, static_cast<std::size_t>(n));
    if (line.size() > kMaxLine) return false;
  }
  line.resize(line.find('\n'));
  return true;
}

void write_line(int fd, const json& value) {
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  std::size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// The six steps a source of requests follows; runs off the main thread.
json relay(App& app, Bridge bridge, const json& command, Clock::time_point deadline) {
  while (!bridge.listener_ready->load()) {
    if (Clock::now() >= deadline) return {{"timeout", true}};
    std::this_thread::sleep_for(10ms);
  }
  std::string id = std::to_string(bridge.request_counter->fetch_add(1));
  std::future<json> answer;
  {
    std::lock_guard lock(bridge.waiting_replies->mutex);
    ReplySlot slot;
    answer = slot.get_future();
    bridge.waiting_replies->slots.emplace(id, std::move(slot));
  }
  // The payload travels as an argument of the page's dispatcher, never as script text.
  app.emit(kCommandEvent, {{"requestId", id}, {"command", command}});
  if (answer.wait_until(deadline) == std::future_status::ready) return answer.get();
  {
    std::lock_guard lock(bridge.waiting_replies->mutex);
    if (bridge.waiting_replies->slots.erase(id) == 1) return {{"timeout", true}};
  }
  // The answer was handed over between the time-out and the withdrawal.
  return answer.get();
}

void serve(App& app, Bridge bridge, int client) {
  std::string line;
  json reply;
  if (!read_line(client, line)) {
    ::close(client);
    return;
  }
  json request = json::parse(line, nullptr, false);
  if (!request.is_object()) {
    reply = {{"error", "not a JSON object"}};
  } else if (request.value("probe", "") == "waiting") {
    std::lock_guard lock(bridge.waiting_replies->mutex);
    reply = {{"waiting", bridge.waiting_replies->slots.size()}};
  } else {
    long long timeout_ms = 10000;
    if (auto it = request.find("timeoutMs"); it != request.end() && it->is_number_integer())
      timeout_ms = it->get<long long>();
    json command = request.contains("command") ? request["command"] : json();
    reply = relay(app, bridge, command, Clock::now() + std::chrono::milliseconds(timeout_ms));
  }
  write_line(client, reply);
  ::close(client);
}

// Binds the socket; -1 when no private folder or the path is taken.
int bind_source(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  ::unlink(path.c_str());
  int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server < 0) return -1;
  mode_t previous = ::umask(0177);
  int bound = ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::umask(previous);
  if (bound != 0 || ::listen(server, 16) != 0) {
    ::close(server);
    return -1;
  }
  return server;
}

}  // namespace

int main(int argc, char** argv) {
  quillett::platform::AppBuilder builder = quillett::main::assemble_app();
  quillett::platform::AppConfig config = quillett::main::build_config_on_context_thread();
  std::string identifier = config.identifier;
  auto built = quillett::platform::gtk::build_app(std::move(builder), std::move(config),
                                                  std::vector<std::string>(argv, argv + argc));
  if (!built) {
    std::fprintf(stderr, "automation_host: %s\n", built.error().c_str());
    return 1;
  }
  App& app = *built.value();

  auto data_dir = app.data_dir();
  auto folder =
      data_dir ? quillett::platform::gtk::single_instance_folder(data_dir.value()) : std::nullopt;
  if (!folder) {
    std::fprintf(stderr, "automation_host: no private runtime folder\n");
    return 1;
  }
  std::filesystem::path path = *folder / (identifier + "-automation-test");
  int server = bind_source(path);
  if (server < 0) {
    std::fprintf(stderr, "automation_host: cannot listen on %s\n", path.c_str());
    return 1;
  }
  Bridge bridge = app.state<Bridge>();
  std::thread([&app, bridge, server] {
    while (true) {
      int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      if (!peer_is_us(client)) {
        ::close(client);
        continue;
      }
      std::thread(serve, std::ref(app), bridge, client).detach();
    }
  }).detach();

  int code = quillett::platform::gtk::run_app(app, quillett::flush::on_run_event);
  ::unlink(path.c_str());
  std::fflush(nullptr);
  // Connection threads may still wait on the page; end without running destructors.
  std::_Exit(code);
}
