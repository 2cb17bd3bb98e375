/*
 * Decodes the page's settings and requests from JSON, keeps one API key tied to the origin it was
 * saved for, and relays HTTP calls with that key attached. The key sits in the credential store
 * and its origin in a small file, so a save or clear touches both while holding the AiState mutex.
 * A request holds the same mutex just long enough to load the pair, then compares the endpoint's
 * origin with the saved one before it creates a client. Bad endpoints and failed sends come back
 * as error replies, while malformed arguments throw a JSON type error.
 */
#include "ai/ai_commands.h"

#include <mutex>

#include "net/http_client.h"
#include "net/utf8.h"

namespace quillett::ai {

namespace {

using nlohmann::json;

// 302 is the id nlohmann::json itself gives a type mismatch, so a handler for json::type_error
// catches these refusals together with the library's own.
[[noreturn]] void refuse(const json& value, const std::string& reason) {
  throw json::type_error::create(302, reason, &value);
}

std::string type_word(const json& value) {
  return value.type_name();
}

// An object member or an array element by position; nullptr when absent.
const json* field(const json& record, const char* name, std::size_t index) {
  if (record.is_object()) {
    auto it = record.find(name);
    return it == record.end() ? nullptr : &*it;
  }
  // Whatever is not an object is treated as an array here, so check_record has to run first.
  return index < record.size() ? &record[index] : nullptr;
}

// Accepts any object, or an array of 1 to max_fields elements. A shorter array passes and its
// missing tail counts as absent: for SaveSettings, one element means no key, while zero or three
// elements are refused.
void check_record(const json& record, const char* name, std::size_t max_fields) {
  const std::string expected = std::string("struct ") + name;
  if (record.is_array()) {
    if (record.empty() || record.size() > max_fields) {
      refuse(record, "invalid length " + std::to_string(record.size()) + ", expected " + expected +
                         " with " + std::to_string(max_fields) + " elements");
    }
    return;
  }
  if (!record.is_object())
    refuse(record, "invalid type: " + type_word(record) + ", expected " + expected);
}

// A null value is refused as a wrong type, not as a missing field.
std::string required_text(const json& record, const char* name, std::size_t index) {
  const json* value = field(record, name, index);
  if (value == nullptr) refuse(record, std::string("missing field `") + name + "`");
  if (!value->is_string()) {
    refuse(*value, "invalid type: " + type_word(*value) + ", expected a string for `" + name + "`");
  }
  return value->get<std::string>();
}

std::optional<std::string> optional_text(const json& record, const char* name, std::size_t index) {
  const json* value = field(record, name, index);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    refuse(*value, "invalid type: " + type_word(*value) + ", expected a string for `" + name + "`");
  }
  return value->get<std::string>();
}

platform::Reply status_reply(const AiKeyStatus& status) {
  return platform::Reply::of_json(to_json_value(status));
}

// Anything but a timeout or an origin mismatch reads as a failed connection, so a new HttpFailure
// kind gets that text until it has its own case.
std::string request_error_text(net::HttpFailure failure) {
  switch (failure) {
    case net::HttpFailure::Timeout:
      return kTextTimeout;
    case net::HttpFailure::OriginMismatch:
      return kTextInvalidEndpoint;
    default:
      return kTextCannotConnect;
  }
}

}  // namespace

// Fields are assigned as they are checked, so a bad key throws after base_url has already been
// set.
void from_json(const json& record, SaveSettings& settings) {
  check_record(record, "SaveSettings", 2);
  settings.base_url = required_text(record, "baseUrl", 0);
  settings.key = optional_text(record, "key", 1).value_or("");
}

void from_json(const json& record, RequestPayload& payload) {
  check_record(record, "RequestPayload", 3);
  payload.url = required_text(record, "url", 0);
  payload.method = optional_text(record, "method", 1);
  const json* body = field(record, "body", 2);
  // A JSON null leaves the body unset, so proxy_request sends empty text and not the word null.
  if (body != nullptr && !body->is_null()) payload.body = *body;
}

json to_json_value(const AiKeyStatus& status) {
  return json{{"hasKey", status.has_key}, {"origin", status.origin}};
}

json to_json_value(const AiProxyReply& reply) {
  return json{{"ok", reply.ok}, {"status", reply.status}, {"text", reply.text}};
}

platform::Reply ai_status(platform::App& app) {
  auto& state = app.state<AiState>();
  std::lock_guard lock(state.mutex);
  return status_reply(ai_status_of(app, state));
}

platform::Reply ai_save(platform::App& app, const SaveSettings& settings) {
  auto& state = app.state<AiState>();
  std::lock_guard lock(state.mutex);
  auto endpoint = check_ai_endpoint(settings.base_url);
  if (!endpoint) return platform::Reply::of_error(endpoint.error());
  const std::string origin = url_origin(endpoint.value());
  // Loaded before anything is changed, because a blank key below reuses the saved one.
  const auto saved = load_ai_credential(app, state);

  // Trimming comes before the header check, so a line break pasted after the key is dropped
  // instead of refused.
  std::string key = trim_unicode_space(settings.key);
  // A key no request header can carry would only ever fail, or smuggle in header lines.
  if (!net::valid_header_value(key)) return platform::Reply::of_error(kTextKeyControl);
  if (key.empty()) {
    // A blank key means "keep the saved one", which holds only for the same origin. Otherwise
    // editing the address alone would send the old key to a different host.
    if (!saved || saved->origin != origin) return platform::Reply::of_error(kTextNeedsKey);
    key = saved->key;
  }
  auto path = ai_key_file(app);
  if (!path) return platform::Reply::of_error(path.error());
  auto entry = ai_key_entry(app);
  if (!entry) return platform::Reply::of_error(kTextNoSecureStore);

  // The origin file goes first when the origin changes: were the key stored
  // and the file write then to fail, the old origin would pair with the new key.
  const auto previous = state.files.read(path.value());
  // A file that is missing or has no usable origin also counts as a change. Going from origin A to
  // B removes A's file, stores the key, then writes B's file; saving A again leaves its file in
  // place until the final write.
  const bool origin_changes = !previous || stored_origin_of(*previous) != origin;
  if (previous && origin_changes) {
    if (auto removed = state.files.remove(path.value()); !removed) {
      return platform::Reply::of_error(removed.error());
    }
  }
  if (!entry->write(key)) {
    // Puts the old origin back for the key saved earlier. The result is ignored because the reply
    // is an error either way.
    if (previous && origin_changes) (void)state.files.write(path.value(), *previous);
    return platform::Reply::of_error(kTextNoSecureStore);
  }
  // A write that stops partway leaves text that is not valid JSON, which load_ai_credential treats
  // as no saved key.
  if (auto written = state.files.write(path.value(), stored_origin_text(origin)); !written) {
    return platform::Reply::of_error(written.error());
  }
  return status_reply(ai_status_of(app, state));
}

platform::Reply ai_clear(platform::App& app) {
  auto& state = app.state<AiState>();
  std::lock_guard lock(state.mutex);
  // Both removals are tried even if one fails. The status is then read afresh, so the reply shows
  // whether a complete pair can still be loaded.
  if (auto entry = ai_key_entry(app)) (void)entry->remove();
  if (auto path = ai_key_file(app)) (void)state.files.remove(path.value());
  return status_reply(ai_status_of(app, state));
}

net::HttpRequest proxy_request(const net::WebUrl& url, const RequestPayload& payload,
                               const SavedKey& saved) {
  net::HttpRequest request;
  request.url = url.href();
  request.expected_origin = saved.origin;
  // Only the exact text GET gives a GET, and its body is dropped. An absent method, "get" or "PUT"
  // all become POST.
  if (payload.method == "GET") {
    request.method = "GET";
  } else {
    request.method = "POST";
    request.headers.push_back({"content-type", "application/json"});
    if (!payload.body) {
      request.body = "";
    } else if (payload.body->is_string()) {
      // Text goes out as it stands: a page that has already serialized its JSON would otherwise
      // have it quoted a second time.
      request.body = payload.body->get<std::string>();
    } else {
      // By default dump throws on invalid UTF-8; the replace handler substitutes U+FFFD so the
      // request can still be built.
      request.body = payload.body->dump(-1, ' ', false, json::error_handler_t::replace);
    }
  }
  request.headers.push_back({"authorization", "Bearer " + saved.key});
  return request;
}

platform::Reply ai_request(platform::App& app, const RequestPayload& payload) {
  auto& state = app.state<AiState>();
  auto endpoint = check_ai_endpoint(payload.url);
  if (!endpoint) return platform::Reply::of_error(endpoint.error());
  std::optional<SavedKey> saved;
  {
    // The lock ends before the network call, so a slow endpoint does not hold up a save, clear or
    // status. The request goes on with its own copy of the pair even if the key is cleared
    // meanwhile.
    std::lock_guard lock(state.mutex);
    saved = load_ai_credential(app, state);
  }
  if (!saved) return platform::Reply::of_error(kTextNoSavedKey);
  if (url_origin(endpoint.value()) != saved->origin) {
    return platform::Reply::of_error(kTextOriginMismatch);
  }

  net::HttpClientOptions options;
  options.timeout = state.request_timeout;
  options.max_body_bytes = state.max_body_bytes;
  options.max_redirects = 10;
  options.environment = state.environment;
  auto client = state.http(options);
  if (!client) return platform::Reply::of_error(kTextCannotConnect);
  auto result = client->send(proxy_request(endpoint.value(), payload, *saved));
  if (!result.ok()) return platform::Reply::of_error(request_error_text(result.error().kind));
  const auto& response = result.response();
  // An HTTP error such as 401 is still a JSON reply, with ok false and the response text, so the
  // page can show what the endpoint said. Error replies are for requests that got no usable
  // response.
  return platform::Reply::of_json(
      to_json_value(AiProxyReply{response.status >= 200 && response.status <= 299, response.status,
                                 net::decode_utf8_lossy(response.body)}));
}

}  // namespace quillett::ai
