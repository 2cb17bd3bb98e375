#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include "platform/single_instance_client.h"
#include "platform/single_instance_message.h"

namespace quillett::platform::gtk {

// One running copy per user: a Unix-domain socket named after the identifier
// with "-sim" in the user's runtime folder. The first instance listens on it;
// a later launch connects, hands over its message and ends (the launching half
// is platform/single_instance_client, shared with the launcher).
class SingleInstance {
 public:
  using MessageHandler = std::function<void(const SecondInstanceMessage&)>;

  enum class Role {
    First,       // we hold the data folder (and listen on the socket when one could be made)
    Handed,      // another instance runs and has our message: exit 0
    Refused,     // another instance holds the data folder but did not take our message: exit 1
    Unwritable,  // the data folder's lock file cannot be made: nobody holds it, nothing can run
  };

  // Called on the main thread before any window exists. `data_folder` is the
  // application data folder: the socket goes there when the runtime folder is
  // not private, and its lock keeps a second process off it in every case.
  // `unwritable_reason`, when given, gets the reason of an Unwritable role, for the user.
  static std::unique_ptr<SingleInstance> start(const std::string& identifier,
                                               const std::string& message,
                                               const std::filesystem::path& data_folder, Role& role,
                                               std::string* unwritable_reason = nullptr);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Starts delivering messages of later launches on the main context.
  void listen(MessageHandler handler);
  // Stops listening and removes the socket (only if it is still ours).
  void release();

  const std::filesystem::path& socket_path() const { return path_; }

 private:
  struct Connection;
  SingleInstance(std::filesystem::path path, int fd, ino_t inode, int data_lock);
  static gboolean on_accept(gint fd, GIOCondition, gpointer self);
  static gboolean on_retry(gpointer self);
  void resume_accepting();
  static gboolean on_readable(gint fd, GIOCondition, gpointer connection);
  static gboolean on_timeout(gpointer connection);
  void close_connection(Connection* connection);

  std::filesystem::path path_;
  int fd_ = -1;
  ino_t inode_ = 0;
  int data_lock_ = -1;
  guint watch_ = 0;
  guint retry_ = 0;
  MessageHandler handler_;
  std::map<Connection*, std::unique_ptr<Connection>> connections_;
};

using platform::second_launch_message;
using platform::single_instance_folder;

}  // namespace quillett::platform::gtk
