#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/config.h"
#include "platform/ipc.h"

namespace quillett::platform {

struct AssetResponse {
  int status = 404;  // 200, 404, or 500 when an embedded asset fails to decompress
  std::string content_type;
  Bytes body;                      // decompressed
  std::optional<std::string> csp;  // documents only: the policy with the script hashes
};

// Answers a request path of the page's own origin from the embedded assets:
// the path, then path + ".html", then path + "/index.html", then "index.html".
AssetResponse serve_asset(const AppConfig& config, std::string_view path);

// `policy` with `hashes` appended, in order, to its script-src directive.
std::string policy_with_script_hashes(std::string_view policy,
                                      const std::vector<std::string>& hashes);

}  // namespace quillett::platform
