/*
 * Turns a request path into a complete response built from Brotli-compressed assets embedded in
 * the configuration. serve_asset makes a table key of the path, looks it up with fallbacks,
 * decompresses the match and then labels it. After the lookup, the key of the asset found replaces
 * the requested path, so the content type and script hashes fit what is really sent. Nothing is
 * kept between calls, and the configuration is only read.
 */
#include "platform/asset_server.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace quillett::platform {

namespace {

constexpr std::string_view kDocumentKey = "/index.html";

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The slash check keeps a dot in a folder name from counting: "/v1.2/readme" yields an empty
// string, while "/a/Logo.PNG" yields "png".
std::string extension_of(std::string_view key) {
  std::size_t slash = key.rfind('/');
  std::size_t dot = key.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(key.substr(dot + 1));
  for (char& c : ext) c = lower(c);
  return ext;
}

bool is_document(std::string_view key) {
  std::string ext = extension_of(key);
  return ext == "html" || ext == "htm";
}

std::string content_type_of(std::string_view key) {
  // The size must match the rows: a larger one would leave an empty pair at the end, which a key
  // without an extension would match, getting an empty type.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"json", "application/json; charset=utf-8"},
      {"map", "application/json; charset=utf-8"},
      {"webmanifest", "application/manifest+json; charset=utf-8"},
      {"txt", "text/plain; charset=utf-8"},
      {"xml", "application/xml; charset=utf-8"},
      {"svg", "image/svg+xml; charset=utf-8"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"mp3", "audio/mpeg"},
  }};
  std::string ext = extension_of(key);
  for (const auto& [name, type] : kTypes) {
    if (name == ext) return std::string(type);
  }
  return "application/octet-stream";
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The request path as a table key: query and fragment dropped, percent escapes
// decoded (a malformed escape is kept as written), always starting with "/".
// Keys are matched exactly, so ".." or "//" can never reach anything else.
std::string key_of(std::string_view path) {
  // Cutting comes before decoding, so an escaped "%3F" becomes a question mark within the key
  // instead of starting a query.
  std::size_t cut = path.find_first_of("?#");
  if (cut != std::string_view::npos) path = path.substr(0, cut);
  std::string key;
  key.reserve(path.size() + 1);
  if (path.empty() || path.front() != '/') key.push_back('/');
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both digits must lie inside the path, so "/a%2" stays as written. "%2F" gives 2 * 16 + 15 =
    // 47, a slash. Decoded characters are not read again: "%2541" becomes "%41".
    if (path[i] == '%' && i + 2 < path.size()) {
      int high = hex_value(path[i + 1]);
      int low = hex_value(path[i + 2]);
      if (high >= 0 && low >= 0) {
        key.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    key.push_back(path[i]);
  }
  return key;
}

// A path that matches nothing, even "/missing.png", gets the start document, so null means the
// table lacks that too. The key must not be empty because of key.back(); key_of ensures this with
// its leading slash.
const EmbeddedAsset* lookup(const AssetTable& table, const std::string& key) {
  if (const EmbeddedAsset* asset = table.find(key)) return asset;
  if (const EmbeddedAsset* asset = table.find(key + ".html")) return asset;
  std::string index = key.back() == '/' ? key + "index.html" : key + "/index.html";
  if (const EmbeddedAsset* asset = table.find(index)) return asset;
  return table.find(kDocumentKey);
}

bool decompress(const EmbeddedAsset& asset, Bytes& out) {
  out.resize(asset.plain_length);
  // Holds the room in the buffer going in and the bytes written coming out. A stream longer than
  // plain_length fails for lack of room, a shorter one fails the comparison below.
  std::size_t decoded = out.size();
  BrotliDecoderResult result =
      BrotliDecoderDecompress(asset.length, asset.data, &decoded, out.data());
  return result == BROTLI_DECODER_RESULT_SUCCESS && decoded == asset.plain_length;
}

const std::vector<std::string>* hashes_for(const AppConfig& config, std::string_view key) {
  for (const auto& [document, hashes] : config.document_script_hashes) {
    if (document == key) return &hashes;
  }
  return nullptr;
}

}  // namespace

// A policy without script-src is left as it is: adding one would loosen what
// default-src allows for scripts.
std::string policy_with_script_hashes(std::string_view policy,
                                      const std::vector<std::string>& hashes) {
  std::string out;
  std::size_t start = 0;
  // With "<=", a policy ending in ";" gets one last, empty round, and the text is copied through
  // unchanged.
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view directive = policy.substr(start, end - start);
    std::size_t lead = directive.find_first_not_of(' ');
    std::string_view name =
        lead == std::string_view::npos ? std::string_view() : directive.substr(lead);
    name = name.substr(0, name.find(' '));
    out.append(directive);
    // The whole name is compared, so "script-src-elem" gets no hashes.
    if (name == "script-src") {
      for (const auto& hash : hashes) out.append(" ").append(hash);
    }
    if (end == policy.size()) break;
    out.push_back(';');
    start = end + 1;
  }
  return out;
}

AssetResponse serve_asset(const AppConfig& config, std::string_view path) {
  AssetResponse response;
  if (config.assets == nullptr) return response;
  const EmbeddedAsset* asset = lookup(*config.assets, key_of(path));
  if (asset == nullptr) return response;

  if (!decompress(*asset, response.body)) {
    response.status = 500;
    // A failed decode may leave partial output in the buffer.
    response.body.clear();
    return response;
  }
  response.status = 200;
  response.content_type = content_type_of(asset->key);
  if (is_document(asset->key)) {
    // A copy, since the document's own hashes are appended after the global ones.
    std::vector<std::string> hashes = config.global_script_hashes;
    if (const auto* own = hashes_for(config, asset->key)) {
      hashes.insert(hashes.end(), own->begin(), own->end());
    }
    response.csp = policy_with_script_hashes(config.csp, hashes);
  }
  return response;
}

}  // namespace quillett::platform
