// assets.cpp: the compressed page files in a sorted table with a binary-search lookup.
import { HEADER, cArray, cString, cView } from "./cpp-text.mjs";

export function assetsSource(assets) {
  const parts = [];
  const rows = assets.map((asset, i) => {
    const name = `kAsset${i}`;
    parts.push(
      `// ${asset.key}\nconst unsigned char ${name}[] =\n    ${cString(asset.compressed)};`,
    );
    return `{${cView(asset.key)}, ${name}, ${asset.compressed.length}, ${asset.plain.length}}`;
  });
  const table = cArray("platform::EmbeddedAsset", "kAssets", rows, parts);
  return `${HEADER}
#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "main/generated.h"

namespace quillett::generated {
namespace {

${parts.join("\n\n")}

// Sorted by key (byte order) for binary search.
class EmbeddedAssets final : public platform::AssetTable {
 public:
  explicit EmbeddedAssets(std::span<const platform::EmbeddedAsset> assets) : assets_(assets) {}

  const platform::EmbeddedAsset* find(std::string_view key) const override {
    auto it = std::lower_bound(
        assets_.begin(), assets_.end(), key,
        [](const platform::EmbeddedAsset& asset, std::string_view k) { return asset.key < k; });
    return it != assets_.end() && it->key == key ? &*it : nullptr;
  }

  std::vector<std::string_view> keys() const override {
    std::vector<std::string_view> out;
    out.reserve(assets_.size());
    for (const auto& asset : assets_) out.push_back(asset.key);
    return out;
  }

 private:
  std::span<const platform::EmbeddedAsset> assets_;
};

}  // namespace

const platform::AssetTable& assets() {
  static const EmbeddedAssets table{${table === "{}" ? "std::span<const platform::EmbeddedAsset>()" : table}};
  return table;
}

}  // namespace quillett::generated
`;
}
