#pragma once

// Page files for tests and test programs on the real asset scheme: compressed at run time as the
// generator compresses the built page, and served by the same asset server.

#include <brotli/encode.h>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/config.h"

namespace quillett::test_support {

class TestAssets final : public platform::AssetTable {
 public:
  void add(const std::string& key, const std::string& bytes) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    std::vector<std::uint8_t> out(size);
    // Quality 1 keeps a 16 MiB body quick to pack; what is served does not depend on it.
    if (!BrotliEncoderCompress(1, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                               out.data())) {
      throw std::runtime_error("brotli failed for " + key);
    }
    out.resize(size);
    auto [it, inserted] = files_.insert_or_assign(key, File{std::move(out), {}});
    File& file = it->second;
    file.asset = {it->first, file.bytes.data(), file.bytes.size(), bytes.size()};
  }

  const platform::EmbeddedAsset* find(std::string_view key) const override {
    auto it = files_.find(key);
    return it == files_.end() ? nullptr : &it->second.asset;
  }

  std::vector<std::string_view> keys() const override {
    std::vector<std::string_view> list;
    for (const auto& entry : files_) list.push_back(entry.first);
    return list;
  }

 private:
  struct File {
    std::vector<std::uint8_t> bytes;
    platform::EmbeddedAsset asset;
  };
  std::map<std::string, File, std::less<>> files_;
};

}  // namespace quillett::test_support
