#include "platform/gtk/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <glib-unix.h>

namespace quillett::platform::gtk {

namespace {

constexpr std::size_t kMaxMessage = 1u << 20;
constexpr int kHandOverTimeoutMs = 3000;
constexpr guint kClientTimeoutSeconds = 5;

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

bool send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Waits until the first instance has read the message (it answers one byte
// or closes the connection).
void wait_for_receipt(int fd) {
  pollfd entry{fd, POLLIN, 0};
  if (::poll(&entry, 1, kHandOverTimeoutMs) > 0) {
    char ack;
    (void)::recv(fd, &ack, 1, 0);
  }
}

// RAII holder of the lock that serialises the connect-or-bind decision.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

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

std::optional<std::filesystem::path> single_instance_folder() {
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/' && is_private_folder(runtime))
    return std::filesystem::path(runtime);
  std::filesystem::path fallback = "/tmp/quillett-" + std::to_string(::getuid());
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!is_private_folder(fallback)) return std::nullopt;
  return fallback;
}

std::string second_launch_message(const std::vector<std::string>& args) {
  std::string cwd;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) cwd = buffer;
  return encode_second_instance_message(cwd, args);
}

std::unique_ptr<SingleInstance> SingleInstance::start(const std::string& identifier,
                                                      const std::string& message, Role& role) {
  role = Role::Unguarded;
  auto folder = single_instance_folder();
  if (!folder) return nullptr;
  std::filesystem::path path = *folder / (identifier + "-sim");
  sockaddr_un address;
  if (!fill_address(path, address)) return nullptr;

  FolderLock lock(*folder / (identifier + "-sim.lock"));

  int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0) return nullptr;
  if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // Only hand our command line to a process of our own user.
    if (peer_is_us(client) && send_all(client, message)) {
      ::shutdown(client, SHUT_WR);
      wait_for_receipt(client);
      ::close(client);
      role = Role::Handed;
      return nullptr;
    }
    ::close(client);
    return nullptr;
  }
  int connect_error = errno;
  ::close(client);
  if (connect_error != ECONNREFUSED && connect_error != ENOENT) return nullptr;

  // Nobody listens: whatever is left there belongs to a crashed instance.
  ::unlink(path.c_str());
  int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (server < 0) return nullptr;
  mode_t previous = ::umask(077);
  int bound = ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::umask(previous);
  if (bound != 0 || ::listen(server, 8) != 0) {
    ::close(server);
    return nullptr;
  }
  struct stat info {};
  ::stat(path.c_str(), &info);
  role = Role::First;
  return std::unique_ptr<SingleInstance>(new SingleInstance(path, server, info.st_ino));
}

SingleInstance::SingleInstance(std::filesystem::path path, int fd, ino_t inode)
    : path_(std::move(path)), fd_(fd), inode_(inode) {}

SingleInstance::~SingleInstance() {
  release();
}

void SingleInstance::listen(MessageHandler handler) {
  handler_ = std::move(handler);
  if (fd_ >= 0 && watch_ == 0) watch_ = g_unix_fd_add(fd_, G_IO_IN, on_accept, this);
}

void SingleInstance::release() {
  if (watch_) g_source_remove(watch_);
  watch_ = 0;
  while (!connections_.empty()) close_connection(connections_.begin()->first);
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0 && info.st_ino == inode_) ::unlink(path_.c_str());
}

gboolean SingleInstance::on_accept(gint fd, GIOCondition, gpointer data) {
  auto* self = static_cast<SingleInstance*>(data);
  while (true) {
    int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) break;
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
}

}  // namespace quillett::platform::gtk
