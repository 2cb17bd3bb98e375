/*
 * Passes a second launch to the running copy over a Unix socket, or establishes that there is
 * none. hand_over picks a private folder, takes a lock file there, connects, sends the message and
 * waits for a one-byte receipt. One deadline is shared by all these steps, so time spent on the
 * lock is missing later. When nobody listens, the caller receives the socket path together with
 * the lock, still held.
 */
#include "platform/single_instance_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/single_instance_message.h"

namespace quillett::platform {

namespace {

using Clock = SingleInstanceClock;

// Stops at 0 because poll takes a negative time-out as no limit.
int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on `fd` until the deadline; false on time-out or error.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  while (true) {
    pollfd entry{fd, events, 0};
    int ready = ::poll(&entry, 1, remaining_ms(deadline));
    // After a signal the loop polls again with only the time that is left.
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && (entry.revents & events) != 0;
  }
}

// A folder we may put the socket in: a real directory of ours, closed to others.
bool is_private_folder(const std::filesystem::path& folder) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
  if (::lstat(folder.c_str(), &info) != 0) return false;
  // 077 covers the rights of group and others: 0700 passes, while 0750 leaves 050 and fails.
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool peer_is_us(int fd) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  // The kernel fills in these credentials, not the peer.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

// `fd` is non-blocking.
bool send_all(int fd, const std::string& data, Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // Without MSG_NOSIGNAL, a peer that has closed its end would raise SIGPIPE, which by default
    // ends the process.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(fd, POLLOUT, deadline)) return false;
      continue;
    }
    if (n <= 0) return false;
    // send may take only part of the data; the next round continues from there.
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
    // Reached when the peer closes without a receipt (n is 0) or on a real error; neither counts
    // as delivered.
    return false;
  }
  return false;
}

// Nobody means that no one listens at the address. Failed leaves that open, so it must not be read
// as an absent first instance.
enum class Connect { Connected, Nobody, Failed };

// A Unix socket whose backlog is full refuses a non-blocking connect with
// EAGAIN: try again until the deadline instead of blocking for good.
Connect connect_before(int fd, const sockaddr_un& address, Clock::time_point deadline) {
  while (true) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      return Connect::Connected;
    if (errno == EINTR) continue;
    // ENOENT means there is no socket file; ECONNREFUSED means a file remains but nobody listens
    // on it.
    if (errno == ECONNREFUSED || errno == ENOENT) return Connect::Nobody;
    if (errno == EINPROGRESS) {
      if (!wait_for(fd, POLLOUT, deadline)) return Connect::Failed;
      // Becoming writable only says that the attempt is over; SO_ERROR holds its result.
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

}  // namespace

FileLock::FileLock(const std::filesystem::path& path, Clock::time_point deadline) {
  // O_NOFOLLOW refuses a symbolic link in place of the lock file, and O_CLOEXEC keeps the lock
  // from passing to programs we start.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    failure_ = errno;
    return;
  }
  // A blocking flock has no time-out, so the lock is tried every 20 ms until the deadline.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const bool busy = error == EWOULDBLOCK || error == EINTR;
    if (!busy || remaining_ms(deadline) == 0) {
      // Only a real error is recorded, so hand_over can tell it from a lock that another process
      // kept past the deadline.
      if (!busy) failure_ = error;
      ::close(fd_);
      fd_ = -1;
      return;
    }
    ::usleep(20'000);
  }
}

FileLock::~FileLock() {
  // Closing the descriptor also drops the lock.
  if (fd_ >= 0) ::close(fd_);
}

int FileLock::release_fd() {
  // The caller now owns the descriptor and the destructor leaves it alone, so the lock lasts until
  // the caller closes it.
  return std::exchange(fd_, -1);
}

std::optional<std::filesystem::path> single_instance_folder(
    const std::filesystem::path& data_folder) {
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  // The runtime folder is used only when its path is absolute and it passes the privacy test;
  // otherwise the data folder serves.
  if (runtime && *runtime == '/' && is_private_folder(runtime))
    return std::filesystem::path(runtime);
  std::error_code error;
  std::filesystem::create_directories(data_folder, error);
  // The result of chmod is not needed, because the test that follows looks at the rights actually
  // in place.
  if (!error) ::chmod(data_folder.c_str(), 0700);
  if (!is_private_folder(data_folder)) return std::nullopt;
  return data_folder;
}

namespace {

// The desktop's ID for this launch (X11 startup notification, else a Wayland
// activation token), so the running instance can end the launch's feedback.
std::string launch_startup_id() {
  for (const char* name : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
    const char* value = ::getenv(name);
    if (value != nullptr && usable_startup_id(value)) return value;
  }
  return {};
}

}  // namespace

std::string second_launch_message(const std::vector<std::string>& args) {
  std::string cwd;
  char buffer[PATH_MAX];
  // When getcwd fails, the message carries an empty folder.
  if (::getcwd(buffer, sizeof buffer)) cwd = buffer;
  return encode_second_instance_message(cwd, args, launch_startup_id());
}

bool fill_socket_address(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // The >= keeps room for the closing zero byte: with the 108 bytes Linux gives sun_path, the
  // longest path is 107.
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

std::string refused_launch_notice(const std::string& display_name, const std::string& identifier) {
  return (display_name.empty() ? identifier : display_name) +
         " is already running but did not take this launch; not starting a second copy on the "
         "same data folder\n";
}

HandOver hand_over(const std::string& identifier, const std::string& message,
                   const std::filesystem::path& data_folder, Clock::time_point deadline) {
  HandOver result;
  auto folder = single_instance_folder(data_folder);
  sockaddr_un address;
  std::filesystem::path path;
  if (folder) path = *folder / (identifier + "-sim");
  if (!folder || !fill_socket_address(path, address)) {
    result.outcome = HandOver::Outcome::NoSocket;
    return result;
  }

  // Taken before connecting, so two launches started together cannot both conclude that nobody is
  // running.
  auto lock = std::make_unique<FileLock>(*folder / (identifier + "-sim.lock"), deadline);
  if (!lock->held()) {
    // A lock file that cannot be made is no sign of a running copy.
    if (lock->failure() != 0) result.outcome = HandOver::Outcome::NoSocket;
    return result;
  }

  int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (client < 0) {
    result.outcome = HandOver::Outcome::NoSocket;
    return result;
  }
  Connect connected = connect_before(client, address, deadline);
  if (connected == Connect::Connected) {
    // The order matters: the peer's user is checked before the message leaves, and closing the
    // sending side shows the reader where the message ends. Each step runs only if the one before
    // succeeded.
    bool handed = peer_is_us(client) && send_all(client, message, deadline) &&
                  ::shutdown(client, SHUT_WR) == 0 && receipt_arrives(client, deadline);
    ::close(client);
    if (handed) result.outcome = HandOver::Outcome::Handed;
    return result;
  }
  ::close(client);
  // A failed attempt does not prove that no copy runs, so neither Nobody nor the lock is handed
  // out.
  if (connected == Connect::Failed) return result;

  result.outcome = HandOver::Outcome::Nobody;
  result.socket_path = std::move(path);
  // Moving the lock out keeps it held after return, so other launches wait while the caller sets
  // up as first instance.
  result.lock = std::move(lock);
  return result;
}

}  // namespace quillett::platform
