#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::tinify {

inline constexpr std::size_t kMaxPictureBytes = 10'485'760;
inline constexpr std::string_view kKeyHeader = "x-tinify-key";

// The compression service's host, fixed when the shell is built.
std::string_view compression_host();

struct TinifyState {
  explicit TinifyState(net::HttpClientFactory http_factory) : http(std::move(http_factory)) {}

  net::HttpClientFactory http;
  std::string host{compression_host()};
  // For each of the two requests, its answer included.
  std::chrono::milliseconds request_timeout{30000};
  net::Environment environment = net::process_environment();
};

// The upload of a picture to the service's shrink endpoint.
net::HttpRequest shrink_request(std::string_view host, const platform::Bytes& picture,
                                std::string_view key);

// The result's URL from the upload's `location`: an absolute https URL on
// `host` without any port written out; nothing otherwise.
std::optional<std::string> result_url(std::string_view location, std::string_view host);

// Shrinks the picture in the raw body with the key in x-tinify-key: the
// smaller bytes, or one of the error words input, key, type, limit, service,
// network. Blocks for the two requests; run it as a task.
platform::Reply compress_image(platform::App& app, const platform::InvokeBody& body,
                               const platform::Headers& headers);

}  // namespace quillett::tinify
