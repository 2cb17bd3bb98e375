#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/services.h"

namespace quillett::platform {

struct SemVer {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  std::string pre;
  std::string build;
  std::string to_string() const;
};

// Reads "MAJOR.MINOR.PATCH[-PRE][+BUILD]" as a semantic version (no leading
// zeros in numbers, no empty identifiers, no surrounding text).
Result<SemVer> parse_semver(std::string_view text);

// One embedded page file: brotli-compressed bytes under its URL path.
struct EmbeddedAsset {
  std::string_view key;
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  std::size_t plain_length = 0;
};

// Looks an asset up by its exact key; no search at run time.
class AssetTable {
 public:
  virtual ~AssetTable() = default;
  virtual const EmbeddedAsset* find(std::string_view key) const = 0;
  virtual std::vector<std::string_view> keys() const = 0;
};

// A built-in shell operation the page may call as "plugin:<plugin>|<operation>".
struct PermissionGrant {
  std::string kind;       // e.g. "window", "clipboard", "opener"
  std::string operation;  // e.g. "start_dragging", "write_text"
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;  // window labels the grants apply to
  bool local_content_only = true;    // never for remote pages
  std::vector<PermissionGrant> grants;
  // Schemes the opener may open (for "opener" / "open_url").
  std::vector<std::string> opener_schemes;
};

struct PackageInfo {
  std::string product_name;
  std::string version;
  std::string description;
  std::string crate_name;
};

// Everything the shell needs from the build; built once on the start-up thread.
struct AppConfig {
  std::string display_name;
  SemVer version;
  std::string identifier;
  std::string csp;
  std::string origin;  // "quillet://localhost"
  bool global_api = true;
  PackageInfo package;
  std::optional<Icon> default_window_icon;
  // Every embedded size of the window icon, smallest first; each window carries them all.
  std::vector<Icon> window_icons;
  std::vector<Capability> capabilities;
  const AssetTable* assets = nullptr;
  std::vector<std::string> global_script_hashes;
  // Per-document inline script hashes, keyed by asset key (e.g. "/index.html").
  std::vector<std::pair<std::string, std::vector<std::string>>> document_script_hashes;

  // True when the page in window `label` may call plugin operation kind|operation.
  bool allows(std::string_view label, std::string_view kind, std::string_view operation) const;
  // True when the page in window `label` may open `url` with the default handler:
  // opener|open_url is granted and the URL's scheme is one the granting capability lists.
  bool opener_allows(std::string_view label, std::string_view url) const;
};

}  // namespace quillett::platform
