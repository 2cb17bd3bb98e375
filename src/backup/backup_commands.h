#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "backup/named_body.h"
#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::backup {

// Saves a daily backup file, then deletes all but the newest seven by name.
platform::Reply backup_save(platform::App& app, platform::InvokeBody&& body,
                            const platform::Headers& headers, std::size_t limit = kBackupBodyLimit);
platform::Reply backup_list(platform::App& app);
platform::Reply backup_read(platform::App& app, const std::string& name);

// Picture files: saved as they are and deleted only by the prune. The list
// leaves out files whose content no longer hashes to their name, so the next
// backup saves them again.
platform::Reply backup_image_save(platform::App& app, platform::InvokeBody&& body,
                                  const platform::Headers& headers,
                                  std::size_t limit = kImageBodyLimit);
platform::Reply backup_image_list(platform::App& app);
platform::Reply backup_image_read(platform::App& app, const std::string& name);
platform::Reply backup_image_prune(platform::App& app, const std::vector<std::string>& keep);

// The commands above run one at a time, whichever threads call them. This
// returns once none is running or waiting for its turn: the exit waits here,
// so a save in flight on a worker ends before the process does.
void wait_for_backup_commands();

}  // namespace quillett::backup
