/*
 * Keeps an API key as two halves: the secret in the platform's credential store and its origin in
 * a JSON file in the data folder. load_ai_credential joins them and gives nothing unless both can
 * be read; ai_status_of runs the same load and leaves the key out. check_ai_endpoint decides which
 * addresses may be used at all. File access goes through the replaceable functions in
 * OriginFileIo, with the real ones defined here. Nothing here locks the AiState mutex, so callers
 * must hold it around a load.
 */
#include "ai/ai_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/bounded_read.h"

namespace quillett::ai {

namespace {

// Reads errno, so it must run before any other call, such as close, can overwrite it.
platform::Status errno_failure() {
  return platform::Status::failure(std::strerror(errno));
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  return platform::read_bounded_text(path, platform::kStateFileLimit).to_optional();
}

// Opening truncates the file, so a later failure loses the old text. Callers that need it back
// must have read it first, as ai_save does.
platform::Status write_in_place(const std::filesystem::path& path, std::string_view text) {
  // A pipe planted at the path fails at once instead of waiting for a reader.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return errno_failure();
  // The mode given to open applies only to a newly created file; this also narrows an existing one
  // to its owner.
  if (::fchmod(fd, 0600) != 0) {
    auto failed = errno_failure();
    ::close(fd);
    return failed;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    // write may take fewer bytes than offered: if 10 of 30 go through, the next round sends the
    // remaining 20.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto failed = errno_failure();
      ::close(fd);
      return failed;
    }
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a delayed write error only at close, so its result counts as part of
  // the write.
  if (::close(fd) != 0) return errno_failure();
  return platform::Status::ok();
}

platform::Status remove_file(const std::filesystem::path& path) {
  std::error_code ec;
  // Removing a missing file returns false but leaves ec clear, so it counts as success.
  std::filesystem::remove(path, ec);
  if (ec) return platform::Status::failure(ec.message());
  return platform::Status::ok();
}

// Length of the UTF-8 white-space code point at the start or end of text, or 0.
std::size_t space_at(std::string_view text, bool at_end) {
  static constexpr std::string_view kSpaces[] = {"\t",           "\n",           "\v",
                                                 "\f",           "\r",           " ",
                                                 "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
                                                 "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
                                                 "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
                                                 "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
                                                 "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
                                                 "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
                                                 "\xE3\x80\x80"};
  for (std::string_view space : kSpaces) {
    // Each multi-byte entry starts with a UTF-8 lead byte, so a match at the end of valid text is
    // a whole character and never the tail of another.
    if (at_end ? text.ends_with(space) : text.starts_with(space)) return space.size();
  }
  return 0;
}

}  // namespace

OriginFileIo OriginFileIo::real() {
  return {read_file, write_in_place, remove_file};
}

// Strips one code point per round: a space, a no-break space, "key" and a newline lose 1 and then
// 2 bytes in front and 1 behind, leaving "key". Text that is all white space ends up empty.
std::string trim_unicode_space(std::string_view text) {
  while (std::size_t n = space_at(text, false)) text.remove_prefix(n);
  while (std::size_t n = space_at(text, true)) text.remove_suffix(n);
  return std::string(text);
}

platform::Result<std::filesystem::path> ai_key_file(platform::App& app) {
  using R = platform::Result<std::filesystem::path>;
  auto dir = app.data_dir();
  if (!dir) return R::failure(dir.error());
  std::error_code ec;
  std::filesystem::create_directories(dir.value(), ec);
  if (ec) return R::failure(ec.message());
  return R(dir.value() / kAiKeyFileName);
}

bool is_loopback_endpoint_host(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

platform::Result<net::WebUrl> check_ai_endpoint(std::string_view text) {
  using R = platform::Result<net::WebUrl>;
  auto url = net::parse_web_url(text);
  if (!url) return R::failure(kTextInvalidEndpoint);
  if (url->scheme == "https") return R(std::move(*url));
  // Plain http would carry the key unencrypted, so it is accepted only where the traffic stays on
  // this machine. Other schemes fall through to the same refusal as remote http.
  if (url->scheme == "http" && is_loopback_endpoint_host(url->host)) return R(std::move(*url));
  return R::failure(kTextNeedsHttps);
}

std::string url_origin(const net::WebUrl& url) {
  return url.origin();
}

platform::Result<AiKeyEntry> ai_key_entry(platform::App& app) {
  const std::string& service = app.config().identifier;
  if (service.empty()) return platform::Result<AiKeyEntry>::failure(kTextNoSecureStore);
  // The entry points at the app's credential store without owning it, so it must not outlive the
  // app.
  return AiKeyEntry{&app.credentials(), service, kAiKeyUser};
}

std::optional<std::string> stored_origin_of(std::string_view file_text) {
  // With exceptions turned off, malformed text gives a discarded value, which fails the object
  // test below.
  auto parsed = nlohmann::json::parse(file_text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  auto origin = parsed.find("origin");
  if (origin == parsed.end() || !origin->is_string()) return std::nullopt;
  return origin->get<std::string>();
}

std::string stored_origin_text(const std::string& origin) {
  // The double braces matter: a list of name and value pairs becomes an object, while a single
  // pair of braces would make a two-element array that stored_origin_of rejects.
  return nlohmann::json{{"origin", origin}}.dump();
}

// The file is read before the credential store, so without a usable origin file the store, which
// may prompt for an unlock, is not asked.
std::optional<SavedKey> load_ai_credential(platform::App& app, AiState& state) {
  auto path = ai_key_file(app);
  if (!path) return std::nullopt;
  auto text = state.files.read(path.value());
  if (!text) return std::nullopt;
  auto origin = stored_origin_of(*text);
  if (!origin) return std::nullopt;
  auto entry = ai_key_entry(app);
  if (!entry) return std::nullopt;
  auto key = entry->read();
  if (!key) return std::nullopt;
  if (origin->empty()) return std::nullopt;
  return SavedKey{*origin, key.value()};
}

AiKeyStatus ai_status_of(platform::App& app, AiState& state) {
  if (auto saved = load_ai_credential(app, state)) return {true, saved->origin};
  return {false, ""};
}

}  // namespace quillett::ai
