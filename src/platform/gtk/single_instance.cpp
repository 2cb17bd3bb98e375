#include "platform/gtk/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <utility>

#include <glib-unix.h>

namespace quillett::platform::gtk {

namespace {

constexpr std::size_t kMaxMessage = 1u << 20;
// Each step of a hand-over (the lock, connecting, sending, the receipt) gets
// this long; a first instance that does not move by then is not waited for.
constexpr int kStepTimeoutMs = 3000;
constexpr guint kClientTimeoutSeconds = 5;
// Open hand-over connections at once; further launches wait in the backlog.
constexpr std::size_t kMaxConnections = 8;
// After running out of descriptors, accepting resumes this much later.
constexpr guint kAcceptRetryMs = 200;

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on `fd` until the deadline; false on time-out or error.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  while (true) {
    pollfd entry{fd, events, 0};
    int ready = ::poll(&entry, 1, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && (entry.revents & events) != 0;
  }
}

// A folder we may put the socket in: a real directory of ours, closed to others.
bool is_private_folder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool peer_is_us(int fd) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

bool fill_address(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// `fd` is non-blocking.
bool send_all(int fd, const std::string& data, Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(fd, POLLOUT, deadline)) return false;
      continue;
    }
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The first instance answers one byte once it has the whole message.
bool receipt_arrives(int fd, Clock::time_point deadline) {
  while (wait_for(fd, POLLIN, deadline)) {
    char ack = 0;
    ssize_t n = ::recv(fd, &ack, 1, 0);
    if (n == 1) return true;
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return false;
  }
  return false;
}

enum class Connect { Connected, Nobody, Failed };

// A Unix socket whose backlog is full refuses a non-blocking connect with
// EAGAIN: try again until the deadline instead of blocking for good.
Connect connect_before(int fd, const sockaddr_un& address, Clock::time_point deadline) {
  while (true) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      return Connect::Connected;
    if (errno == EINTR) continue;
    if (errno == ECONNREFUSED || errno == ENOENT) return Connect::Nobody;
    if (errno == EINPROGRESS) {
      if (!wait_for(fd, POLLOUT, deadline)) return Connect::Failed;
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      if (error == 0) return Connect::Connected;
      return error == ECONNREFUSED ? Connect::Nobody : Connect::Failed;
    }
    if (errno != EAGAIN || remaining_ms(deadline) == 0) return Connect::Failed;
    ::usleep(20'000);
  }
}

// An exclusive lock on a file, taken within the deadline (or at once when the
// deadline has passed); released when the holder goes.
class FileLock {
 public:
  FileLock(const std::filesystem::path& path, Clock::time_point deadline) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || remaining_ms(deadline) == 0) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      ::usleep(20'000);
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  int release_fd() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

}  // namespace

struct SingleInstance::Connection {
  SingleInstance* owner = nullptr;
  int fd = -1;
  guint watch = 0;
  guint timeout = 0;
  std::string data;
};

std::optional<std::filesystem::path> single_instance_folder(
    const std::filesystem::path& data_folder) {
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/' && is_private_folder(runtime))
    return std::filesystem::path(runtime);
  std::error_code error;
  std::filesystem::create_directories(data_folder, error);
  if (!error) ::chmod(data_folder.c_str(), 0700);
  if (!is_private_folder(data_folder)) return std::nullopt;
  return data_folder;
}

std::string second_launch_message(const std::vector<std::string>& args) {
  std::string cwd;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) cwd = buffer;
  return encode_second_instance_message(cwd, args);
}

std::unique_ptr<SingleInstance> SingleInstance::start(const std::string& identifier,
                                                      const std::string& message,
                                                      const std::filesystem::path& data_folder,
                                                      Role& role) {
  role = Role::Refused;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kStepTimeoutMs);

  // Whatever happens to the socket, two processes never share one data folder.
  auto take_data_folder = [&]() -> int {
    std::error_code error;
    std::filesystem::create_directories(data_folder, error);
    FileLock lock(data_folder / "instance.lock", Clock::now());
    return lock.held() ? lock.release_fd() : -1;
  };
  auto run_without_socket = [&]() -> std::unique_ptr<SingleInstance> {
    int data_lock = take_data_folder();
    if (data_lock < 0) return nullptr;
    role = Role::First;
    return std::unique_ptr<SingleInstance>(new SingleInstance({}, -1, 0, data_lock));
  };

  auto folder = single_instance_folder(data_folder);
  if (!folder) return run_without_socket();
  std::filesystem::path path = *folder / (identifier + "-sim");
  sockaddr_un address;
  if (!fill_address(path, address)) return run_without_socket();

  FileLock lock(*folder / (identifier + "-sim.lock"), deadline);
  if (!lock.held()) return nullptr;

  int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (client < 0) return run_without_socket();
  Connect connected = connect_before(client, address, deadline);
  if (connected == Connect::Connected) {
    // Only hand our command line to a process of our own user.
    bool handed = peer_is_us(client) && send_all(client, message, deadline) &&
                  ::shutdown(client, SHUT_WR) == 0 && receipt_arrives(client, deadline);
    ::close(client);
    if (handed) role = Role::Handed;
    return nullptr;
  }
  ::close(client);
  if (connected == Connect::Failed) return nullptr;

  // Nobody listens: whatever is left there belongs to a crashed instance.
  ::unlink(path.c_str());
  int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (server < 0) return run_without_socket();
  mode_t previous = ::umask(077);
  int bound = ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::umask(previous);
  if (bound != 0 || ::listen(server, 8) != 0) {
    ::close(server);
    return run_without_socket();
  }
  struct stat info {};
  ::stat(path.c_str(), &info);
  int data_lock = take_data_folder();
  if (data_lock < 0) {
    // Another process holds the data folder (its socket lives elsewhere).
    ::close(server);
    ::unlink(path.c_str());
    return nullptr;
  }
  role = Role::First;
  return std::unique_ptr<SingleInstance>(new SingleInstance(path, server, info.st_ino, data_lock));
}

SingleInstance::SingleInstance(std::filesystem::path path, int fd, ino_t inode, int data_lock)
    : path_(std::move(path)), fd_(fd), inode_(inode), data_lock_(data_lock) {}

SingleInstance::~SingleInstance() {
  release();
}

void SingleInstance::listen(MessageHandler handler) {
  handler_ = std::move(handler);
  resume_accepting();
}

void SingleInstance::resume_accepting() {
  if (fd_ >= 0 && watch_ == 0 && retry_ == 0) watch_ = g_unix_fd_add(fd_, G_IO_IN, on_accept, this);
}

gboolean SingleInstance::on_retry(gpointer data) {
  auto* self = static_cast<SingleInstance*>(data);
  self->retry_ = 0;
  self->resume_accepting();
  return G_SOURCE_REMOVE;
}

void SingleInstance::release() {
  handler_ = nullptr;
  if (watch_) g_source_remove(watch_);
  watch_ = 0;
  if (retry_) g_source_remove(retry_);
  retry_ = 0;
  while (!connections_.empty()) close_connection(connections_.begin()->first);
  if (data_lock_ >= 0) ::close(data_lock_);
  data_lock_ = -1;
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0 && info.st_ino == inode_) ::unlink(path_.c_str());
}

gboolean SingleInstance::on_accept(gint fd, GIOCondition, gpointer data) {
  auto* self = static_cast<SingleInstance*>(data);
  while (true) {
    if (self->connections_.size() >= kMaxConnections) {
      // Full: stop watching until a connection closes, so the loop does not spin.
      self->watch_ = 0;
      return G_SOURCE_REMOVE;
    }
    int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
      if (errno == EINTR) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The pending connection stays readable: retry later, not at once.
        self->watch_ = 0;
        self->retry_ = g_timeout_add(kAcceptRetryMs, on_retry, self);
        return G_SOURCE_REMOVE;
      }
      break;
    }
    if (!peer_is_us(client)) {
      ::close(client);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->owner = self;
    connection->fd = client;
    Connection* raw = connection.get();
    raw->watch =
        g_unix_fd_add(client, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_readable, raw);
    raw->timeout = g_timeout_add_seconds(kClientTimeoutSeconds, on_timeout, raw);
    self->connections_.emplace(raw, std::move(connection));
  }
  return G_SOURCE_CONTINUE;
}

gboolean SingleInstance::on_readable(gint fd, GIOCondition, gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  SingleInstance* self = connection->owner;
  char buffer[4096];
  bool complete = false;
  while (true) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      connection->data.append(buffer, static_cast<std::size_t>(n));
      if (connection->data.find('\0') != std::string::npos) {
        complete = true;
        break;
      }
      if (connection->data.size() > kMaxMessage) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
    complete = n == 0 && !connection->data.empty();  // closed without a zero byte
    break;
  }
  std::string data_copy;
  if (complete) {
    data_copy = std::move(connection->data);
    const char ack = 1;
    (void)::send(fd, &ack, 1, MSG_NOSIGNAL);
  }
  connection->watch = 0;  // removed by returning G_SOURCE_REMOVE
  self->close_connection(connection);
  if (complete && self->handler_) self->handler_(decode_second_instance_message(data_copy));
  return G_SOURCE_REMOVE;
}

gboolean SingleInstance::on_timeout(gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  connection->timeout = 0;
  connection->owner->close_connection(connection);
  return G_SOURCE_REMOVE;
}

void SingleInstance::close_connection(Connection* connection) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  if (connection->watch) g_source_remove(connection->watch);
  if (connection->timeout) g_source_remove(connection->timeout);
  ::close(connection->fd);
  connections_.erase(it);
  if (handler_) resume_accepting();
}

}  // namespace quillett::platform::gtk
