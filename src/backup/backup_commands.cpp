/*
 * Carries out the page's commands to save, list, read and prune daily backups and their pictures.
 * Each command holds a Turn for its whole body, which queues it on one process-wide Lane. Saves
 * and reads of both kinds share save_named and read_named, which take the name rule and folder as
 * arguments. wait_for_backup_commands watches the same Lane, so the exit can tell when no command
 * is running or queued.
 */
#include "backup/backup_commands.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string_view>

#include "backup/backup_files.h"
#include "platform/atomic_file.h"
#include "platform/bounded_read.h"

namespace quillett::backup {

namespace {

using platform::Reply;
using DirFn = platform::Result<std::filesystem::path> (*)(platform::App&);

// The backup commands run on the worker pool, yet one at a time: a save and its
// pruning never overlap another backup command.
struct Lane {
  // Guards busy and waiting for brief moments only. It is not held while a command runs; busy
  // marks the turn as taken.
  std::mutex mutex;
  std::condition_variable changed;
  bool busy = false;
  // Counts commands that have arrived but not yet got their turn. Without it, the exit could slip
  // through between one command ending and the next waking.
  int waiting = 0;
};

Lane& lane() {
  static Lane shared;
  return shared;
}

// Held for the whole of one command.
class Turn {
 public:
  // Turns do not nest: a command that called another command would wait for itself forever.
  // Waiting threads may be let in in any order.
  Turn() {
    Lane& l = lane();
    std::unique_lock lock(l.mutex);
    ++l.waiting;
    l.changed.wait(lock, [&l] { return !l.busy; });
    --l.waiting;
    l.busy = true;
  }
  ~Turn() {
    Lane& l = lane();
    {
      std::lock_guard lock(l.mutex);
      l.busy = false;
    }
    // Queued commands and the exit wait share this condition. Waking just one thread could pick
    // the exit wait, which sleeps again while waiting is above zero, and leave every queued
    // command asleep.
    l.changed.notify_all();
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
};

Reply save_named(platform::App& app, platform::InvokeBody&& body, const platform::Headers& headers,
                 std::size_t limit, NameRule rule, DirFn dir_of, std::filesystem::path* saved_as) {
  NamedBody named = take_named_body(std::move(body), headers, limit, rule);
  if (!named.error.empty()) return Reply::of_error(named.error);
  auto dir = dir_of(app);
  if (!dir) return Reply::of_error(dir.error());
  // Only a view of the bytes, so named must stay alive until the write is done.
  std::string_view bytes(reinterpret_cast<const char*>(named.bytes.data()), named.bytes.size());
  if (auto error = platform::write_file_atomic(dir.value() / named.name, bytes); !error.empty()) {
    return Reply::of_error(error);
  }
  *saved_as = dir.value() / named.name;
  return Reply::of_null();
}

// A file over `limit` could not have been saved by its command, so it is not read either.
Reply read_named(platform::App& app, const std::string& name, std::size_t limit, NameRule rule,
                 DirFn dir_of) {
  // The name is checked before it is joined to the folder, so one that breaks the rule never
  // reaches the file system.
  if (!rule(name)) return Reply::of_error("name");
  auto dir = dir_of(app);
  if (!dir) return Reply::of_error(dir.error());
  auto bytes = platform::read_bounded(dir.value() / name, limit);
  if (!bytes) return Reply::of_error(bytes.error());
  return Reply::of_bytes(std::move(bytes).value());
}

void remove_all(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  // Results are ignored: a file that cannot be deleted stays behind without turning the command
  // into an error.
  for (const auto& name : names) ::unlink((dir / name).c_str());
}

}  // namespace

Reply backup_save(platform::App& app, platform::InvokeBody&& body, const platform::Headers& headers,
                  std::size_t limit) {
  Turn turn;
  std::filesystem::path saved;
  Reply reply =
      save_named(app, std::move(body), headers, limit, is_auto_backup_name, backups_dir, &saved);
  // Pruning follows only a successful save, so a failed one never costs an older backup.
  if (reply.kind != Reply::Kind::Error) {
    const auto dir = saved.parent_path();
    remove_all(dir, daily_backups_to_prune(entry_names(dir, is_auto_backup_name),
                                           saved.filename().string(), kKeptDailyBackups));
  }
  return reply;
}

Reply backup_list(platform::App& app) {
  Turn turn;
  auto dir = backups_dir(app);
  if (!dir) return Reply::of_error(dir.error());
  return respond_file_list(list_named_files(dir.value(), is_auto_backup_name));
}

Reply backup_read(platform::App& app, const std::string& name) {
  Turn turn;
  return read_named(app, name, kBackupBodyLimit, is_auto_backup_name, backups_dir);
}

Reply backup_image_save(platform::App& app, platform::InvokeBody&& body,
                        const platform::Headers& headers, std::size_t limit) {
  Turn turn;
  std::filesystem::path saved;
  // The path is filled in only because save_named asks for it. No pruning follows, since the
  // pictures still wanted are known only from the list given to backup_image_prune.
  return save_named(app, std::move(body), headers, limit, is_image_file_name, backup_images_dir,
                    &saved);
}

Reply backup_image_list(platform::App& app) {
  Turn turn;
  auto dir = backup_images_dir(app);
  if (!dir) return Reply::of_error(dir.error());
  std::vector<FileInfo> intact;
  for (auto& file : list_named_files(dir.value(), is_image_file_name)) {
    if (picture_file_matches_name(dir.value() / file.name)) intact.push_back(std::move(file));
  }
  return respond_file_list(intact);
}

Reply backup_image_read(platform::App& app, const std::string& name) {
  Turn turn;
  return read_named(app, name, kImageBodyLimit, is_image_file_name, backup_images_dir);
}

// Holding one turn across both listing and deleting keeps a picture save from adding a file
// between the two steps.
Reply backup_image_prune(platform::App& app, const std::vector<std::string>& keep) {
  Turn turn;
  auto dir = backup_images_dir(app);
  if (!dir) return Reply::of_error(dir.error());
  const std::set<std::string> kept(keep.begin(), keep.end());
  remove_all(dir.value(), unkept_image_names(entry_names(dir.value(), is_image_file_name), kept));
  return Reply::of_null();
}

void wait_for_backup_commands() {
  Lane& l = lane();
  std::unique_lock lock(l.mutex);
  // This takes no turn itself, so it does not hold back a command that arrives after it returns.
  l.changed.wait(lock, [&l] { return !l.busy && l.waiting == 0; });
}

}  // namespace quillett::backup
