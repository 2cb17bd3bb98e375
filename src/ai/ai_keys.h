#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "net/web_url.h"
#include "platform/app.h"
#include "platform/result.h"

namespace quillett::ai {

inline constexpr char kAiKeyFileName[] = "ai-key.json";
inline constexpr char kAiKeyUser[] = "ai-key";

inline constexpr char kTextInvalidEndpoint[] = "接口地址无效";
inline constexpr char kTextNeedsHttps[] = "接口地址需要 https://（本机地址可用 http://）";
inline constexpr char kTextNeedsKey[] = "请填写 API Key";
inline constexpr char kTextKeyControl[] = "API Key 里不能有换行或其他控制字符";
inline constexpr char kTextNoSecureStore[] = "这台电脑的系统不支持安全保存密钥";
inline constexpr char kTextNoSavedKey[] = "还没有保存 API Key";
inline constexpr char kTextOriginMismatch[] = "接口地址与已保存的密钥不匹配，请在设置里重新保存";
inline constexpr char kTextTimeout[] = "请求超时";
inline constexpr char kTextCannotConnect[] = "无法连接到接口";

// How the origin file is read, written in place and deleted (tests inject failures).
struct OriginFileIo {
  std::function<std::optional<std::string>(const std::filesystem::path&)> read;
  std::function<platform::Status(const std::filesystem::path&, std::string_view)> write;
  // Deleting a file that is not there succeeds.
  std::function<platform::Status(const std::filesystem::path&)> remove;

  static OriginFileIo real();
};

// The AI commands' shared state. `mutex` is held over every read of the
// origin file with the credential and over the whole of a save or clear, so
// a request never pairs a key with an origin it was not saved for.
struct AiState {
  explicit AiState(net::HttpClientFactory http_factory) : http(std::move(http_factory)) {}

  std::mutex mutex;
  net::HttpClientFactory http;
  std::chrono::milliseconds request_timeout{60000};
  std::size_t max_body_bytes = std::size_t{16} * 1024 * 1024;
  net::Environment environment = net::process_environment();
  OriginFileIo files = OriginFileIo::real();
};

struct AiKeyStatus {
  bool has_key = false;
  std::string origin;
};

struct SavedKey {
  std::string origin;
  std::string key;
};

// The credential entry of the AI key: the application identifier and "ai-key".
struct AiKeyEntry {
  platform::Credentials* store = nullptr;
  std::string service;
  std::string user;

  platform::Result<std::string> read() const { return store->read(service, user); }
  platform::Status write(const std::string& secret) const {
    return store->write(service, user, secret);
  }
  platform::Status remove() const { return store->remove(service, user); }
};

// The data folder (created when missing) joined with ai-key.json.
platform::Result<std::filesystem::path> ai_key_file(platform::App& app);
// The endpoint read as a URL: https, or http on a loopback host.
platform::Result<net::WebUrl> check_ai_endpoint(std::string_view text);
std::string url_origin(const net::WebUrl& url);
// Exactly localhost, 127.0.0.1 or [::1] as the URL parser gives the host.
bool is_loopback_endpoint_host(std::string_view host);
platform::Result<AiKeyEntry> ai_key_entry(platform::App& app);
// The origin file's origin, when the text is an object with a text `origin`.
std::optional<std::string> stored_origin_of(std::string_view file_text);
std::string stored_origin_text(const std::string& origin);

// The caller holds state.mutex.
std::optional<SavedKey> load_ai_credential(platform::App& app, AiState& state);
AiKeyStatus ai_status_of(platform::App& app, AiState& state);

// The text without Unicode white space at either end.
std::string trim_unicode_space(std::string_view text);

}  // namespace quillett::ai
