// A request path of the page's origin answered from a small embedded table.
#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/asset_server.h"

namespace {

using namespace quillett::platform;

// An in-memory asset table that compresses its entries the way the server expects to find them,
// and that can also say which entry a served body came from.
class Table final : public AssetTable {
 public:
  void add(const std::string& key, const std::string& plain, bool corrupt = false) {
    std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
    std::size_t size = packed.size();
    // On entry size is the room in the buffer; on return it is the compressed length, which the
    // resize below relies on.
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                          plain.size(), reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                          packed.data());
    // A corrupt entry keeps only the first half of its stream but still declares the full plain
    // length, so unpacking it cannot succeed.
    packed.resize(corrupt ? size / 2 : size);
    Stored& s = stored_.emplace_back(Stored{key, plain, std::move(packed), {}});
    s.asset = EmbeddedAsset{s.key, s.data.data(), s.data.size(), plain.size()};
    index_[s.key] = &s.asset;
  }
  const EmbeddedAsset* find(std::string_view key) const override {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : it->second;
  }
  std::vector<std::string_view> keys() const override {
    std::vector<std::string_view> out;
    for (const auto& [key, asset] : index_) out.push_back(asset->key);
    return out;
  }
  // The key whose plain text is `body`, or empty.
  std::string key_of_plain(const Bytes& body) const {
    for (const Stored& s : stored_) {
      // This identifies an entry only while no two plain texts are equal, so a new entry needs a
      // text of its own.
      if (std::string(body.begin(), body.end()) == s.plain) return s.key;
    }
    return {};
  }

 private:
  struct Stored {
    std::string key;
    std::string plain;
    std::vector<std::uint8_t> data;
    EmbeddedAsset asset;
  };
  // Assets point into the data of their own node and index_ points at the assets. List nodes stay
  // put as more are added; a vector would move them and leave those pointers dangling.
  std::list<Stored> stored_;
  std::map<std::string, const EmbeddedAsset*> index_;
};

const Table& table() {
  static const Table built = [] {
    Table t;
    t.add("/index.html", "<!doctype html><title>start</title>");
    t.add("/assets/app-1a2b.js", "console.log('app')");
    t.add("/assets/style.css", "body{margin:0}");
    t.add("/space name.txt", "spaced");
    t.add("/help/index.html", "<p>help</p>");
    t.add("/about.html", "<p>about</p>");
    t.add("/broken.js", "a text long enough that half of its compressed form is cut off", true);
    return t;
  }();
  return built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static AppConfig config = [] {
    AppConfig c;
    c.csp = "default-src 'self'; script-src 'self'";
    c.assets = &table();
    c.document_script_hashes = {{"/index.html", {"'sha256-AAAA'"}}};
    return c;
  }();
  std::string_view path(reinterpret_cast<const char*>(data), size);
  AssetResponse response = serve_asset(config, path);

  // Every path ends at some embedded file: the start document is the fallback.
  FUZZ_CHECK(response.status == 200 || response.status == 500);
  if (response.status == 500) {
    // An error must not carry the text of an embedded file.
    FUZZ_CHECK(response.body.empty() || table().key_of_plain(response.body).empty());
    return 0;
  }
  std::string key = table().key_of_plain(response.body);
  FUZZ_CHECK(!key.empty() && key != "/broken.js" && !response.content_type.empty());
  // The rule follows the entry served, not the path asked for: an unknown path answered with
  // /index.html still needs a policy.
  FUZZ_CHECK(response.csp.has_value() == key.ends_with(".html"));

  // The input is used a second time, now as arbitrary policy text; adding a hash may lengthen it
  // but never shorten it.
  std::string policy = policy_with_script_hashes(path, {"'sha256-AAAA'"});
  FUZZ_CHECK(policy.size() >= path.size());
  return 0;
}
