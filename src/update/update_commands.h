#pragma once

#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::update {

// check_update (on a worker): the UpdateCheck reply; "disabled" without a network.
platform::Reply check_update_reply(platform::App& app);
// open_update (main thread).
platform::Reply open_update_reply(platform::App& app);
// get_build_time (main thread): always a text.
platform::Reply get_build_time_reply();

}  // namespace quillett::update
