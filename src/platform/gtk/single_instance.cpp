/*
 * Makes one process the owner of a data folder and lets later launches pass it their message over
 * a Unix socket. start first tries to hand the message to a running instance; only when nobody
 * answers does it bind the socket, and it becomes the first instance only with the folder's lock
 * in hand. After listen, the GLib main loop accepts connections, gathers each message and gives it
 * to the handler. release undoes all of it, and the source ids, zero when unset, keep a source
 * from being added or removed twice.
 */
#include "platform/gtk/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include <glib-unix.h>

#include "platform/atomic_file.h"
#include "platform/data_folder_reason.h"

namespace quillett::platform::gtk {

namespace {

constexpr std::size_t kMaxMessage = 1u << 20;
constexpr guint kClientTimeoutSeconds = 5;
// Open hand-over connections at once; further launches wait in the backlog.
constexpr std::size_t kMaxConnections = 8;
// After running out of descriptors, accepting resumes this much later.
constexpr guint kAcceptRetryMs = 200;

using Clock = SingleInstanceClock;

// The kernel supplies the peer's user id, so the sender cannot choose it. A failed query counts as
// a stranger.
bool peer_is_us(int fd) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

}  // namespace

// One accepted connection. Its address is the callback data of both sources, so it must stay put
// until close_connection has removed them.
struct SingleInstance::Connection {
  SingleInstance* owner = nullptr;
  int fd = -1;
  guint watch = 0;
  guint timeout = 0;
  std::string data;
};

std::unique_ptr<SingleInstance> SingleInstance::start(const std::string& identifier,
                                                      const std::string& message,
                                                      const std::filesystem::path& data_folder,
                                                      Role& role, std::string* unwritable_reason) {
  // The default for each early return: a null result means Refused unless a branch has set another
  // role.
  role = Role::Refused;
  const auto deadline = Clock::now() + kHandOverStepTimeout;

  // Whatever happens to the socket, two processes never share one data folder.
  auto take_data_folder = [&]() -> int {
    std::error_code error;
    std::filesystem::create_directories(data_folder, error);
    FileLock lock(data_folder / "instance.lock", Clock::now());
    if (lock.failure() != 0) {
      role = Role::Unwritable;
      // A folder that could not be made explains the lock file best.
      const int cause = error ? error.value() : lock.failure();
      if (unwritable_reason) *unwritable_reason = data_folder_reason(cause);
    }
    return lock.held() ? lock.release_fd() : -1;
  };
  auto run_without_socket = [&]() -> std::unique_ptr<SingleInstance> {
    int data_lock = take_data_folder();
    if (data_lock < 0) return nullptr;
    role = Role::First;
    // With no path and no descriptor, listen accepts nothing and release only gives back the lock.
    return std::unique_ptr<SingleInstance>(new SingleInstance({}, -1, 0, data_lock));
  };

  HandOver attempt = hand_over(identifier, message, data_folder, deadline);
  switch (attempt.outcome) {
    case HandOver::Outcome::Handed:
      role = Role::Handed;
      return nullptr;
    case HandOver::Outcome::Refused:
      return nullptr;
    case HandOver::Outcome::NoSocket:
      return run_without_socket();
    case HandOver::Outcome::Nobody:
      break;
  }
  const std::filesystem::path& path = attempt.socket_path;
  sockaddr_un address;
  fill_socket_address(path, address);

  // Nobody listens: whatever is left there belongs to a crashed instance.
  ::unlink(path.c_str());
  // Non-blocking, so that on_accept can loop until the queue is empty without stalling the main
  // loop.
  int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (server < 0) return run_without_socket();
  // The socket file is created without access for group or others. The mask belongs to the whole
  // process, so it is put back right after bind.
  mode_t previous = ::umask(077);
  int bound = ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::umask(previous);
  if (bound != 0 || ::listen(server, 8) != 0) {
    ::close(server);
    return run_without_socket();
  }
  // The inode is remembered so that release can tell this socket file from a later one at the same
  // path.
  struct stat info {};
  ::stat(path.c_str(), &info);
  int data_lock = take_data_folder();
  if (data_lock < 0) {
    // Another process holds the data folder (its socket lives elsewhere), or
    // nobody can.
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
  // Launches that connected before this call wait in the socket's backlog and are accepted once
  // the watch runs.
  handler_ = std::move(handler);
  resume_accepting();
}

void SingleInstance::resume_accepting() {
  // Does nothing without a socket, while already watching, or while a retry is pending, so a
  // closing connection does not cut that wait short.
  if (fd_ >= 0 && watch_ == 0 && retry_ == 0) watch_ = g_unix_fd_add(fd_, G_IO_IN, on_accept, this);
}

gboolean SingleInstance::on_retry(gpointer data) {
  auto* self = static_cast<SingleInstance*>(data);
  // Cleared first, or resume_accepting would still see a retry pending and not watch.
  self->retry_ = 0;
  self->resume_accepting();
  return G_SOURCE_REMOVE;
}

void SingleInstance::release() {
  // Must come first: close_connection resumes accepting while a handler is set, which would bring
  // back the watch removed below.
  handler_ = nullptr;
  if (watch_) g_source_remove(watch_);
  watch_ = 0;
  if (retry_) g_source_remove(retry_);
  retry_ = 0;
  while (!connections_.empty()) close_connection(connections_.begin()->first);
  // Done before the check on fd_, because an instance without a socket holds the lock as well.
  if (data_lock_ >= 0) ::close(data_lock_);
  data_lock_ = -1;
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  struct stat info {};
  // Removes the file only while it is still the one bound here; another instance may have put its
  // own socket at this path.
  if (::stat(path_.c_str(), &info) == 0 && info.st_ino == inode_) ::unlink(path_.c_str());
}

gboolean SingleInstance::on_accept(gint fd, GIOCondition, gpointer data) {
  auto* self = static_cast<SingleInstance*>(data);
  while (true) {
    // With 8 connections open the ninth stays in the backlog; close_connection starts the watch
    // again.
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
      // Usually the queue is simply empty; the watch stays for the next connection.
      break;
    }
    // Checked before a byte is read or a slot is taken.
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
    // Counted from the accept and not renewed by incoming data, so a slow sender cannot hold one
    // of the slots for longer than this.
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
      // Tested after the append, so data may pass 1048576 bytes by up to one buffer of 4096. An
      // oversized message leaves complete false: no acknowledgement, no handler call.
      if (connection->data.size() > kMaxMessage) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing more for now; the part received stays in the connection for the next call.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
    complete = n == 0 && !connection->data.empty();  // closed without a zero byte
    break;
  }
  std::string data_copy;
  if (complete) {
    // Moved out because close_connection below frees the connection.
    data_copy = std::move(connection->data);
    // Tells the sender that the whole message arrived, not that it was handled. MSG_NOSIGNAL keeps
    // a sender that has already gone from ending this process with SIGPIPE.
    const char ack = 1;
    (void)::send(fd, &ack, 1, MSG_NOSIGNAL);
  }
  connection->watch = 0;  // removed by returning G_SOURCE_REMOVE
  self->close_connection(connection);
  // Runs last, when the slot is free again and the connection is no longer needed.
  if (complete && self->handler_) self->handler_(decode_second_instance_message(data_copy));
  return G_SOURCE_REMOVE;
}

gboolean SingleInstance::on_timeout(gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  // Returning G_SOURCE_REMOVE ends this source, so close_connection must not remove it as well.
  connection->timeout = 0;
  connection->owner->close_connection(connection);
  return G_SOURCE_REMOVE;
}

void SingleInstance::close_connection(Connection* connection) {
  // Looked up by address, so a connection that is no longer listed is ignored without being
  // dereferenced.
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  if (connection->watch) g_source_remove(connection->watch);
  if (connection->timeout) g_source_remove(connection->timeout);
  ::close(connection->fd);
  connections_.erase(it);
  // A slot is free again, so accepting resumes if it had stopped at the limit. During release the
  // handler is already null and this is skipped.
  if (handler_) resume_accepting();
}

}  // namespace quillett::platform::gtk
