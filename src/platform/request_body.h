#pragma once

#include <string_view>

#include "platform/ipc.h"
#include "platform/result.h"

namespace quillett::platform {

// The command body of an IPC request. application/octet-stream gives the raw
// bytes, even when cut at the cap (the command answers its own size error);
// anything else is JSON, an empty body standing for {}. `content_type` is
// lower case; `cut` says the body reached its cap. A failure's text is the
// message of a 400 answer.
Result<InvokeBody> decode_request_body(std::string_view content_type, Bytes body, bool cut);

}  // namespace quillett::platform
