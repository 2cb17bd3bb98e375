#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "net/http_client.h"
#include "platform/ipc.h"
#include "platform/services.h"
#include "update/updates.h"

namespace quillett::update {

inline constexpr const char* kUpdateUrlVariable = "QUILLET_UPDATE_URL";
inline constexpr std::size_t kFeedCap = std::size_t{1024} * 1024;

// What an update check needs from outside: the environment (the feed URL and
// the proxies) and a way to build its HTTP client.
struct UpdateNetwork {
  net::Environment environment;
  net::HttpClientFactory make_client;
};

// The reply of check_update: {"status": "disabled" | "error" | "current"}, or
// "available" with the version and notes; an available update's download
// page goes into download_url.
nlohmann::json check_update(const UpdateNetwork& network, const std::string& own_version,
                            SharedText& download_url);

// Opens the last update's download page: false when there is none.
platform::Reply open_update(const SharedText& download_url, platform::Opener& opener);

}  // namespace quillett::update
