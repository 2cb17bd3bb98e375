#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/ai_keys.h"
#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::ai {

// Argument `settings` of ai_save: an object, or the array [baseUrl, key].
struct SaveSettings {
  std::string base_url;
  std::string key;  // absent or null: empty
};
void from_json(const nlohmann::json& json, SaveSettings& settings);

// Argument `payload` of ai_request: an object, or the array [url, method, body].
struct RequestPayload {
  std::string url;
  std::optional<std::string> method;
  std::optional<nlohmann::json> body;  // null counts as absent
};
void from_json(const nlohmann::json& json, RequestPayload& payload);

struct AiProxyReply {
  bool ok = false;
  int status = 0;
  std::string text;
};

nlohmann::json to_json_value(const AiKeyStatus& status);
nlohmann::json to_json_value(const AiProxyReply& reply);

// Page commands; each runs off the main thread (the credential store may
// wait on an unlock prompt) and takes the AiState lock for its reads.
platform::Reply ai_status(platform::App& app);
platform::Reply ai_save(platform::App& app, const SaveSettings& settings);
platform::Reply ai_clear(platform::App& app);
platform::Reply ai_request(platform::App& app, const RequestPayload& payload);

// The HTTP request ai_request sends for a checked URL and a saved key.
net::HttpRequest proxy_request(const net::WebUrl& url, const RequestPayload& payload,
                               const SavedKey& saved);

}  // namespace quillett::ai
