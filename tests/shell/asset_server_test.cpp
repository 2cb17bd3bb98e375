/*
 * Checks serve_asset in two settings: the embedded assets of the generated context, and small
 * tables compressed inside the test, where key collisions and damaged data can be arranged. A
 * request path is resolved to a key, the stored Brotli bytes are unpacked, and the response
 * carries status, content type and, for documents, a policy with script hashes. Tests on the
 * embedded assets compare responses with what the table and configuration record; tests on
 * hand-made tables compare them with literal text.
 */
#include "platform/asset_server.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "main/context.h"

namespace {

using quillett::platform::AppConfig;
using quillett::platform::AssetTable;
using quillett::platform::EmbeddedAsset;
using quillett::platform::serve_asset;

std::string text_of(const quillett::platform::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A small table built in the test: keys kept sorted by std::map.
class HandMadeTable final : public AssetTable {
 public:
  // Compresses the text and records its true length, so entries made here are expected to unpack;
  // add_raw is the way to store anything else.
  void add(std::string key, const std::string& plain) {
    std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
    // Goes in as the buffer's capacity and comes back as the number of bytes written, which is
    // what the later resize cuts the buffer to.
    std::size_t size = packed.size();
    EXPECT_TRUE(BrotliEncoderCompress(
        BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, plain.size(),
        reinterpret_cast<const std::uint8_t*>(plain.data()), &size, packed.data()));
    packed.resize(size);
    add_raw(std::move(key), std::move(packed), plain.size());
  }
  // Stores the bytes as given and takes the caller's word for the plain length, which lets a test
  // build entries that cannot be decompressed or that record a wrong length.
  void add_raw(std::string key, std::vector<std::uint8_t> data, std::size_t plain_length) {
    Stored& s = storage_.emplace_back(Stored{std::move(key), std::move(data), {}});
    // Filled in after the entry is in the list, from the stored key and data: the parameters have
    // been moved from by now, and the asset points into the entry's own bytes.
    s.asset = EmbeddedAsset{s.key, s.data.data(), s.data.size(), plain_length};
    index_[s.key] = &s.asset;
  }
  const EmbeddedAsset* find(std::string_view key) const override {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : it->second;
  }
  // Follows the map's order, so the keys come out sorted whatever order they were added in.
  std::vector<std::string_view> keys() const override {
    std::vector<std::string_view> out;
    for (const auto& [key, asset] : index_) out.push_back(asset->key);
    return out;
  }

 private:
  struct Stored {
    std::string key;
    std::vector<std::uint8_t> data;
    EmbeddedAsset asset;
  };
  std::list<Stored> storage_;  // stable addresses
  // Each pointer leads into an entry of storage_ and stays valid because entries are never
  // removed.
  std::map<std::string, const EmbeddedAsset*> index_;
};

const AppConfig& real_config() {
  // Built on the first call and kept for the rest of the run, so the embedded tests all read the
  // same configuration.
  static const AppConfig built = quillett::main::build_generated_context().value();
  return built;
}

TEST(AssetServerEmbedded, RootAndUnknownPathsServeTheDocument) {
  const AppConfig& config = real_config();
  auto document = serve_asset(config, "/index.html");
  ASSERT_EQ(document.status, 200);
  EXPECT_EQ(document.content_type, "text/html; charset=utf-8");
  EXPECT_NE(text_of(document.body).find("<html lang=\"zh-CN\">"), std::string::npos);

  // All of these end at the same document with status 200: the empty path, a missing leading
  // slash, a query with a fragment, an unknown page, and climbing paths both plain and with
  // encoded dots. Body and policy are compared with the reference response above.
  for (const char* path : {"/", "", "index.html", "/no/such/page", "/../../etc/passwd",
                           "/index.html?x=1#top", "/assets/", "/%2e%2e/index.html"}) {
    auto response = serve_asset(config, path);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.body, document.body) << path;
    EXPECT_EQ(response.csp, document.csp) << path;
  }
}

TEST(AssetServerEmbedded, EveryAssetDecompressesToItsRecordedLength) {
  const AppConfig& config = real_config();
  auto keys = config.assets->keys();
  ASSERT_FALSE(keys.empty());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  for (std::string_view key : keys) {
    const EmbeddedAsset* asset = config.assets->find(key);
    ASSERT_NE(asset, nullptr) << key;
    EXPECT_EQ(asset->key, key);
    // Brotli's framing outweighs what it saves on a chunk of a few dozen bytes.
    if (asset->plain_length >= 256) {
      EXPECT_LT(asset->length, asset->plain_length) << key;
    }
    // Serving by the table's own key must give exactly the recorded number of bytes, which ties
    // the stored length to the real result of decompression.
    auto response = serve_asset(config, key);
    ASSERT_EQ(response.status, 200) << key;
    EXPECT_EQ(response.body.size(), asset->plain_length) << key;

    // The policy is expected on keys ending in .html and must be absent on every other key.
    const bool document = key.ends_with(".html");
    EXPECT_EQ(response.csp.has_value(), document) << key;
    if (key.ends_with(".js")) {
      EXPECT_EQ(response.content_type, "text/javascript; charset=utf-8") << key;
    }
    if (key.ends_with(".css")) {
      EXPECT_EQ(response.content_type, "text/css; charset=utf-8") << key;
    }
  }
  EXPECT_EQ(config.assets->find("/nope"), nullptr);
  EXPECT_EQ(config.assets->find(""), nullptr);
}

TEST(AssetServerEmbedded, DocumentPolicyIsTheConfiguredOneWithItsHashes) {
  const AppConfig& config = real_config();
  // Order matters because the whole policy string is compared below: global hashes first, then
  // those of the document.
  std::vector<std::string> hashes = config.global_script_hashes;
  for (const auto& [key, own] : config.document_script_hashes) {
    if (key == "/index.html") hashes.insert(hashes.end(), own.begin(), own.end());
  }
  auto response = serve_asset(config, "/");
  ASSERT_TRUE(response.csp.has_value());
  EXPECT_EQ(*response.csp, quillett::platform::policy_with_script_hashes(config.csp, hashes));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(response.csp->rfind("default-src 'self'; script-src 'self'", 0), 0u);
}

class AssetServerTable : public ::testing::Test {
 protected:
  // Both /about.html and /about/index.html exist with different text, so a response shows which
  // fallback won; /docs has just the folder form.
  void SetUp() override {
    table_.add("/index.html", "<!doctype html><script>boot()</script>");
    table_.add("/about.html", "about");
    table_.add("/about/index.html", "about folder");
    table_.add("/docs/index.html", "docs");
    table_.add("/app.js", "console.log(1)");
    table_.add("/module.mjs", "export {}");
    table_.add("/style.css", "body{}");
    table_.add("/a b.txt", "spaced");
    table_.add("/data.json", "{}");
    table_.add("/logo.svg", "<svg/>");
    table_.add("/icon.png", "png");
    table_.add("/favicon.ico", "ico");
    table_.add("/font.woff2", "woff2");
    table_.add("/code.wasm", "wasm");
    table_.add("/blob.bin", "bin");
    table_.add("/UPPER.JS", "upper");
    config_.csp = "default-src 'self'; script-src 'self'; object-src 'none'";
    config_.global_script_hashes = {"'sha256-shell'"};
    config_.document_script_hashes = {{"/index.html", {"'sha256-one'", "'sha256-two'"}}};
    config_.assets = &table_;
  }
  // Declared before config_, which holds a plain pointer to it, so the table is destroyed last.
  HandMadeTable table_;
  AppConfig config_;
};

TEST_F(AssetServerTable, FallbackOrder) {
  // Worked example: /docs is no key and neither is /docs.html, so /docs/index.html answers.
  // Escapes are decoded before the lookup, so %61 becomes "a" and /%61pp.js finds /app.js.
  const std::pair<const char*, const char*> cases[] = {
      {"/about", "about"},          // path + ".html" before path + "/index.html"
      {"/about/", "about folder"},  // "/about/" + "index.html"
      {"/docs", "docs"},            // path + "/index.html"
      {"/docs/", "docs"},
      {"/docs/index", "docs"},  // + ".html"
      {"/app.js", "console.log(1)"},
      {"/app.js?v=2#frag", "console.log(1)"},
      {"/a%20b.txt", "spaced"},
      {"/a b.txt", "spaced"},
      {"/%61pp.js", "console.log(1)"},
      {"/app.js%", "<!doctype html><script>boot()</script>"},  // malformed escape kept as written
      {"/docs/../app.js", "<!doctype html><script>boot()</script>"},  // keys are exact
      {"/missing", "<!doctype html><script>boot()</script>"},
      {"/", "<!doctype html><script>boot()</script>"},
      {"index.html", "<!doctype html><script>boot()</script>"},
  };
  for (const auto& [path, body] : cases) {
    auto response = serve_asset(config_, path);
    // Even /missing is 200 here, since the table has an /index.html to fall back on; without one
    // the status is 404, as a later test shows.
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(text_of(response.body), body) << path;
  }
}

TEST_F(AssetServerTable, ContentTypesByExtension) {
  // The extension is matched without regard to case, as /UPPER.JS shows, and .bin gets the generic
  // binary type.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/style.css", "text/css; charset=utf-8"},
      {"/app.js", "text/javascript; charset=utf-8"},
      {"/module.mjs", "text/javascript; charset=utf-8"},
      {"/UPPER.JS", "text/javascript; charset=utf-8"},
      {"/data.json", "application/json; charset=utf-8"},
      {"/a b.txt", "text/plain; charset=utf-8"},
      {"/logo.svg", "image/svg+xml; charset=utf-8"},
      {"/icon.png", "image/png"},
      {"/favicon.ico", "image/x-icon"},
      {"/font.woff2", "font/woff2"},
      {"/code.wasm", "application/wasm"},
      {"/blob.bin", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    EXPECT_EQ(serve_asset(config_, path).content_type, type) << path;
  }
}

TEST_F(AssetServerTable, PolicyOnlyOnDocumentsWithTheirHashes) {
  // Hashes go at the end of script-src, not at the end of the policy, so object-src still follows
  // them.
  EXPECT_EQ(serve_asset(config_, "/").csp,
            "default-src 'self'; script-src 'self' 'sha256-shell' 'sha256-one' 'sha256-two'; "
            "object-src 'none'");
  // A document without inline scripts gets the shell's hashes only.
  EXPECT_EQ(serve_asset(config_, "/about").csp,
            "default-src 'self'; script-src 'self' 'sha256-shell'; object-src 'none'");
  EXPECT_FALSE(serve_asset(config_, "/app.js").csp.has_value());
  EXPECT_FALSE(serve_asset(config_, "/style.css").csp.has_value());
}

TEST(AssetServerPolicy, AppendsToScriptSrcWherever) {
  using quillett::platform::policy_with_script_hashes;
  EXPECT_EQ(policy_with_script_hashes("script-src 'self'", {"'sha256-a'"}),
            "script-src 'self' 'sha256-a'");
  // With no hashes the policy comes back unchanged, without a trailing space.
  EXPECT_EQ(policy_with_script_hashes("default-src 'self'; script-src 'self'", {}),
            "default-src 'self'; script-src 'self'");
  // No script-src: left alone rather than widening what default-src allows.
  EXPECT_EQ(policy_with_script_hashes("default-src 'none'", {"'sha256-a'"}), "default-src 'none'");
  // "script-src-elem" is another directive.
  EXPECT_EQ(policy_with_script_hashes("script-src-elem 'self'; script-src 'self'", {"'h'"}),
            "script-src-elem 'self'; script-src 'self' 'h'");
}

TEST(AssetServerFailures, NoDocumentCorruptAssetNoTable) {
  HandMadeTable table;
  table.add("/app.js", "x");
  table.add_raw("/broken.js", {0xff, 0x00, 0x13}, 10);
  table.add("/short.js", "abcdef");
  // Recorded plain length must match exactly.
  table.add_raw(
      "/lying.js",
      [] {
        // Packs six characters in a throwaway table and copies the bytes out before that table
        // goes away. The entry records a length of 3, so serving it gives 500, while /short.js,
        // with the same text and its true length, gives 200.
        HandMadeTable t;
        t.add("/x", "abcdef");
        const EmbeddedAsset* a = t.find("/x");
        return std::vector<std::uint8_t>(a->data, a->data + a->length);
      }(),
      3);
  AppConfig config;
  config.assets = &table;

  // With no /index.html in the table the fallback has nothing to end at, so unknown paths and the
  // root are both 404.
  EXPECT_EQ(serve_asset(config, "/missing").status, 404);
  EXPECT_EQ(serve_asset(config, "/").status, 404);
  // The key exists but its bytes do not unpack: that is a 500 with an empty body, distinct from
  // the 404 of an unknown key.
  EXPECT_EQ(serve_asset(config, "/broken.js").status, 500);
  EXPECT_TRUE(serve_asset(config, "/broken.js").body.empty());
  EXPECT_EQ(serve_asset(config, "/lying.js").status, 500);
  EXPECT_EQ(serve_asset(config, "/short.js").status, 200);

  // Having no table at all is answered like a missing document.
  config.assets = nullptr;
  EXPECT_EQ(serve_asset(config, "/").status, 404);
}

}  // namespace
