/*
 * Connects the page's update commands to the update code through the app's shared states,
 * answering "disabled" or false when a needed state is missing.
 */
#include "update/update_commands.h"

#include "update/build_time.h"
#include "update/update_check.h"
#include "update/updates.h"

namespace quillett::update {

platform::Reply check_update_reply(platform::App& app) {
  auto updates = app.states().shared<Updates>();
  auto network = app.states().shared<UpdateNetwork>();
  // Both are needed: the network to reach the feed, the updates to keep the link for open_update.
  if (!updates || !network) return platform::Reply::of_json({{"status", "disabled"}});
  return platform::Reply::of_json(
      check_update(*network, app.config().version.to_string(), *updates->download_url));
}

platform::Reply open_update_reply(platform::App& app) {
  auto updates = app.states().shared<Updates>();
  if (!updates) return platform::Reply::of_json(false);
  return open_update(*updates->download_url, app.opener());
}

platform::Reply get_build_time_reply() {
  return platform::Reply::of_json(executable_build_time());
}

}  // namespace quillett::update
