#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "automation/bridge_state.h"
#include "platform/ipc.h"

namespace quillett::automation {

// The page has registered its automation listener; stays set for the process.
platform::Reply automation_ready(Bridge& bridge);

// Hands the page's answer to the request waiting under `request_id`, if any;
// an unknown, already answered or withdrawn id is dropped. Replies null.
platform::Reply automation_response(Bridge& bridge, const std::string& request_id,
                                    nlohmann::json response);

}  // namespace quillett::automation
