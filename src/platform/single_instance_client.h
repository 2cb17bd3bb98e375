#pragma once

#include <sys/un.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillett::platform {

// The launching half of the single-instance rule, plain POSIX so a launcher
// without the toolkit can use it: a per-user Unix-domain socket named after
// the identifier with "-sim", guarded by a lock file beside it.

using SingleInstanceClock = std::chrono::steady_clock;

// Each step of a hand-over (the lock, connecting, sending, the receipt) gets
// this long; a first instance that does not move by then is not waited for.
inline constexpr std::chrono::milliseconds kHandOverStepTimeout{3000};

// An exclusive lock on a file, taken within the deadline (or at once when the
// deadline has passed); released when the holder goes.
class FileLock {
 public:
  FileLock(const std::filesystem::path& path, SingleInstanceClock::time_point deadline);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Why the lock file could not be opened or locked at all (an errno); 0 when
  // it is held, or when another process holds it.
  int failure() const { return failure_; }
  // Hands the descriptor (and with it the lock) to the caller.
  int release_fd();

 private:
  int fd_ = -1;
  int failure_ = 0;
};

// The folder holding the socket: $XDG_RUNTIME_DIR when it is private to us,
// else the application data folder (created 0700). None when neither is safe.
std::optional<std::filesystem::path> single_instance_folder(
    const std::filesystem::path& data_folder);

// The message of this launch: working folder (empty when unreadable), args and
// the launch's startup ID when the environment has a usable one.
std::string second_launch_message(const std::vector<std::string>& args);

// False when the path does not fit a Unix socket address.
bool fill_socket_address(const std::filesystem::path& path, sockaddr_un& address);

struct HandOver {
  enum class Outcome {
    Handed,    // the running instance has the message
    Refused,   // something holds the socket but did not take the message
    Nobody,    // nobody listens: the caller may become the first instance
    NoSocket,  // no safe place or name for a socket, or its lock file cannot be made
  };
  Outcome outcome = Outcome::Refused;
  // Nobody: where to listen, and the socket's lock, held so that no other
  // launch connects or binds before the caller listens (or gives up).
  std::filesystem::path socket_path;
  std::unique_ptr<FileLock> lock;
};

// What a launch that was not taken prints before it ends with status 1.
std::string refused_launch_notice(const std::string& display_name, const std::string& identifier);

// Tries to hand `message` to the instance listening for `identifier`. Each
// step (the lock, connecting, sending, the receipt) must finish by `deadline`.
// Only a process of our own user gets the message.
HandOver hand_over(const std::string& identifier, const std::string& message,
                   const std::filesystem::path& data_folder,
                   SingleInstanceClock::time_point deadline);

}  // namespace quillett::platform
