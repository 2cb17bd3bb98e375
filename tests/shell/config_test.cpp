/*
 * Checks the configuration built into the program and the code that interprets it: identity,
 * content security policy, permission table, opener schemes, version parsing and window icons. The
 * configuration tests share the object that config() builds on first use, and a test that needs a
 * variant changes a copy. Expected values are written out in full, so a new version, policy or
 * grant has to be entered here as well. Apart from the check of the embedded icon, the icon tests
 * compress small pixel buffers of their own with brotli.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "main/context.h"
#include "platform/config.h"

namespace {

using quillett::platform::AppConfig;
using quillett::platform::parse_semver;

// The static is built once, on the first call, and later calls return the same object. The lambda
// leaves room to report a failed build before the value is taken.
const AppConfig& config() {
  static const AppConfig built = [] {
    auto result = quillett::main::build_generated_context();
    EXPECT_TRUE(result.is_ok()) << result.error();
    return result.value();
  }();
  return built;
}

TEST(Config, Identity) {
  const AppConfig& c = config();
  // Both spellings are expected as they stand: "Quillett" in the names and the identifier,
  // "quillet" in the origin and the crate name.
  EXPECT_EQ(c.display_name, "Quillett");
  EXPECT_EQ(c.version.major, 1u);
  EXPECT_EQ(c.version.minor, 67u);
  EXPECT_EQ(c.version.patch, 0u);
  EXPECT_EQ(c.version.pre, "");
  EXPECT_EQ(c.version.build, "");
  EXPECT_EQ(c.version.to_string(), "1.67.0");
  EXPECT_EQ(c.identifier, "dev.quillett.desktop");
  EXPECT_EQ(c.origin, "quillet://localhost");
  EXPECT_TRUE(c.global_api);
  EXPECT_EQ(c.package.product_name, "Quillett");
  EXPECT_EQ(c.package.version, "1.67.0");
  EXPECT_EQ(c.package.crate_name, "quillet");
  EXPECT_FALSE(c.package.description.empty());
  // The description must fit on one line.
  EXPECT_EQ(c.package.description.find('\n'), std::string::npos);
  ASSERT_NE(c.assets, nullptr);
  EXPECT_NE(c.assets->find("/index.html"), nullptr);
}

TEST(Config, ContentSecurityPolicyInOrder) {
  // The whole string is compared, so moving a directive fails the test even where the policy would
  // mean the same.
  EXPECT_EQ(config().csp,
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' blob: data:; font-src 'self' data:; media-src 'self' blob:; "
            "connect-src 'self' ipc: ipc://localhost; object-src 'none'; base-uri 'none'; "
            "form-action 'none'; frame-ancestors 'none'");
}

TEST(Config, PermissionTableOfMainWindow) {
  ASSERT_EQ(config().capabilities.size(), 1u);
  const auto& cap = config().capabilities.front();
  EXPECT_EQ(cap.windows, std::vector<std::string>{"main"});
  EXPECT_TRUE(cap.local_content_only);
  // The total equals the sum of the counts per kind below: 30 + 22 + 12 + 8 + 8 + 5 + 4 + 4 + 2 +
  // 1 + 1 = 97. A new grant changes both places.
  EXPECT_EQ(cap.grants.size(), 97u);

  std::map<std::string, int> by_kind;
  // operator[] starts a new kind at zero, so a kind missing from the expected map also shows up as
  // a difference.
  for (const auto& g : cap.grants) ++by_kind[g.kind];
  const std::map<std::string, int> expected{{"window", 30},   {"menu", 22},   {"tray", 12},
                                            {"path", 8},      {"app", 8},     {"image", 5},
                                            {"event", 4},     {"webview", 4}, {"clipboard", 2},
                                            {"resources", 1}, {"opener", 1}};
  EXPECT_EQ(by_kind, expected);
  EXPECT_EQ(cap.opener_schemes, (std::vector<std::string>{"http:", "https:", "mailto:", "tel:"}));
}

TEST(Config, AllowsGrantedOperationsOnlyForMain) {
  struct Case {
    const char* label;
    const char* kind;
    const char* operation;
    bool allowed;
  };
  // The table lists what is allowed, and whatever is absent is refused. That covers single
  // operations such as "close" as well as whole kinds without a grant, such as "autostart".
  const Case cases[] = {
      // what the bridge script calls
      {"main", "event", "listen", true},
      {"main", "event", "unlisten", true},
      {"main", "app", "version", true},
      {"main", "window", "start_dragging", true},
      {"main", "window", "toggle_maximize", true},
      {"main", "clipboard", "write_text", true},
      {"main", "clipboard", "write_image", true},
      {"main", "opener", "open_url", true},
      {"main", "window", "is_visible", true},
      // never granted: opening paths, reading the clipboard, launch at login, closing
      {"main", "opener", "open_path", false},
      {"main", "opener", "reveal_item_in_dir", false},
      {"main", "clipboard", "read_text", false},
      {"main", "autostart", "enable", false},
      {"main", "window", "close", false},
      {"main", "window", "set_size", false},
      // another window, unknown kind, case and spelling matter
      {"other", "event", "listen", false},
      {"", "app", "version", false},
      {"Main", "app", "version", false},
      {"main", "nosuchkind", "listen", false},
      {"main", "", "", false},
      {"main", "event", "Listen", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config().allows(c.label, c.kind, c.operation), c.allowed)
        << c.label << " " << c.kind << "|" << c.operation;
  }
}

TEST(Config, OpenerSchemes) {
  struct Case {
    const char* label;
    const char* url;
    bool allowed;
  };
  // The scheme is compared without regard to case, but the text is not tidied first: a leading
  // space is enough for a refusal. "example.com" has no scheme, and ":" has an empty one.
  const Case cases[] = {
      {"main", "https://example.com/a?b#c", true},
      {"main", "http://example.com", true},
      {"main", "HTTPS://EXAMPLE.COM", true},
      {"main", "mailto:someone@example.com", true},
      {"main", "tel:+15551234", true},
      {"main", "file:///etc/passwd", false},
      {"main", "javascript:alert(1)", false},
      {"main", "ftp://example.com", false},
      {"main", " https://example.com", false},
      {"main", "example.com", false},
      {"main", "", false},
      {"main", ":", false},
      {"other", "https://example.com", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config().opener_allows(c.label, c.url), c.allowed) << c.label << " " << c.url;
  }

  // Works on a copy, as config() is shared with the other tests. The grants are cleared while
  // opener_schemes stays filled, which shows that a listed scheme is not enough without a grant
  // for the opener.
  AppConfig without_opener = config();
  without_opener.capabilities.front().grants.clear();
  EXPECT_FALSE(without_opener.opener_allows("main", "https://example.com"));
}

TEST(SemVer, ParsesValidVersions) {
  struct Case {
    const char* text;
    unsigned major, minor, patch;
    const char* pre;
    const char* build;
  };
  // Build metadata may have leading zeros, as in "001", unlike the numeric pre-release "01"
  // rejected in the next test. The last row is the largest 32-bit value, 2^32 - 1.
  const Case cases[] = {
      {"1.67.0", 1, 67, 0, "", ""},
      {"0.0.0", 0, 0, 0, "", ""},
      {"10.20.30", 10, 20, 30, "", ""},
      {"1.0.0-alpha", 1, 0, 0, "alpha", ""},
      {"1.0.0-alpha.1", 1, 0, 0, "alpha.1", ""},
      {"1.0.0-0.3.7", 1, 0, 0, "0.3.7", ""},
      {"1.0.0-x-y-z.--", 1, 0, 0, "x-y-z.--", ""},
      {"1.0.0+20130313144700", 1, 0, 0, "", "20130313144700"},
      {"1.0.0-beta+exp.sha.5114f85", 1, 0, 0, "beta", "exp.sha.5114f85"},
      {"1.0.0+21AF26D3----117B344092BD", 1, 0, 0, "", "21AF26D3----117B344092BD"},
      {"1.0.0+001", 1, 0, 0, "", "001"},
      {"4294967295.0.0", 4294967295u, 0, 0, "", ""},
  };
  for (const auto& c : cases) {
    auto v = parse_semver(c.text);
    // Has to be fatal, because the lines below read through v and a failed parse has no version to
    // read.
    ASSERT_TRUE(v.is_ok()) << c.text << ": " << v.error();
    EXPECT_EQ(v->major, c.major) << c.text;
    EXPECT_EQ(v->minor, c.minor) << c.text;
    EXPECT_EQ(v->patch, c.patch) << c.text;
    EXPECT_EQ(v->pre, c.pre) << c.text;
    EXPECT_EQ(v->build, c.build) << c.text;
    // Writing the parsed version out again must give back the exact input.
    EXPECT_EQ(v->to_string(), c.text);
  }
}

TEST(SemVer, RejectsInvalidVersions) {
  // Among these are empty parts ("1.2.3-", "1.2.3-a..b", "1.2.3-+b"), leading zeros, characters
  // outside letters, digits and hyphens, surrounding blanks, and 4294967296, one more than 32 bits
  // can hold.
  const char* cases[] = {
      "",         "1",         "1.2",    "1.2.3.4", "01.2.3", "1.02.3",     "1.2.03",
      "v1.2.3",   " 1.2.3",    "1.2.3 ", "1.2.3-",  "1.2.3+", "1.2.3-a..b", "1.2.3-01",
      "1.2.3-a$", "1.2.3+a_b", "-1.2.3", "1..3",    "a.b.c",  "1.2.-3",     "4294967296.0.0",
      "1.2.3-+b", "+1.2.3",
  };
  for (const char* text : cases) {
    auto v = parse_semver(text);
    EXPECT_FALSE(v.is_ok()) << '"' << text << '"';
    if (!v.is_ok()) {
      EXPECT_NE(v.error().find("invalid version"), std::string::npos);
    }
  }
}

// Compresses in a single call. size goes in as the capacity of the buffer and comes out as the
// length used, so the buffer is cut to it afterwards. Without the cut, stray zero bytes would
// follow the stream.
std::vector<std::uint8_t> brotli(const std::vector<std::uint8_t>& plain) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                    BROTLI_DEFAULT_MODE, plain.size(), plain.data(), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

TEST(WindowIcon, EmbeddedPadlockAt256) {
  const auto& icon = config().default_window_icon;
  ASSERT_TRUE(icon.has_value());
  ASSERT_EQ(icon->width, 256);
  ASSERT_EQ(icon->height, 256);
  // Four bytes a pixel, 262,144 in all. These checks are fatal because the lambda below indexes
  // the buffer without a bounds check.
  ASSERT_EQ(icon->rgba.size(), 256u * 256u * 4u);
  auto pixel = [&](int x, int y) {
    // Pixels are stored row by row from the top, so (128, 4) starts at byte (4 * 256 + 128) * 4 =
    // 4608.
    const std::uint8_t* p = &icon->rgba[(static_cast<std::size_t>(y) * 256 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(0, 0)[3], 0);  // outside the rounded corner
  EXPECT_EQ(pixel(128, 4), (std::vector<int>{0xf5, 0xf2, 0xea, 255}));    // off-white frame
  EXPECT_EQ(pixel(30, 128), (std::vector<int>{0x0d, 0x0d, 0x10, 255}));   // black square
  EXPECT_EQ(pixel(128, 125), (std::vector<int>{255, 255, 255, 255}));     // white body
  EXPECT_EQ(pixel(128, 150), (std::vector<int>{0x6d, 0x3f, 0xe0, 255}));  // violet key slot
}

TEST(WindowIcon, PicksPreferredOrLargestAndToleratesBadData) {
  // Every byte of an image has the same value, so one decoded byte tells which image was picked.
  auto solid = [](int size, std::uint8_t value) {
    return brotli(std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, value));
  };
  // IconImage takes a pointer and a length, so these buffers must outlive the arrays built from
  // them.
  auto s16 = solid(16, 1), s32 = solid(32, 2), s256 = solid(256, 3), s512 = solid(512, 4);
  using quillett::generated::IconImage;
  using quillett::main::pick_window_icon;

  EXPECT_FALSE(pick_window_icon({}).has_value());

  // 256 is preferred even though a larger image is on offer; the byte value 3 confirms that the
  // pixels are its own.
  const IconImage with_256[] = {{16, s16.data(), s16.size()},
                                {256, s256.data(), s256.size()},
                                {512, s512.data(), s512.size()}};
  auto icon = pick_window_icon(with_256);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 256);
  EXPECT_EQ(icon->rgba.front(), 3);

  // Without a 256 the largest wins, here 32.
  const IconImage without_256[] = {{32, s32.data(), s32.size()}, {16, s16.data(), s16.size()}};
  icon = pick_window_icon(without_256);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->rgba.size(), 32u * 32u * 4u);
  EXPECT_EQ(icon->rgba.back(), 2);

  // Pixels of the wrong size or not brotli at all: no icon rather than garbage.
  const IconImage mislabelled[] = {{64, s32.data(), s32.size()}};
  // A size of 64 calls for 64 * 64 * 4 = 16,384 bytes, but this data decodes to 32 * 32 * 4 =
  // 4,096.
  EXPECT_FALSE(pick_window_icon(mislabelled).has_value());
  const std::uint8_t junk[] = {0xff, 0x00, 0x13, 0x37};
  const IconImage corrupt[] = {{16, junk, sizeof junk}};
  EXPECT_FALSE(pick_window_icon(corrupt).has_value());
}

TEST(WindowIcon, DecodesEverySizeOnceSmallestFirstAndLeavesOutBadData) {
  auto solid = [](int size, std::uint8_t value) {
    return brotli(std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, value));
  };
  auto s16 = solid(16, 1), s32 = solid(32, 2), s48 = solid(48, 3);
  const std::uint8_t junk[] = {0xff, 0x00, 0x13, 0x37};
  using quillett::generated::IconImage;
  // Three of the seven entries are usable. The 64, the second 16 and the 0 carry data that decodes
  // to a different size than they claim, and the 24 is not brotli. The good ones are given out of
  // order, so the result also proves the sorting.
  const IconImage images[] = {{48, s48.data(), s48.size()}, {16, s16.data(), s16.size()},
                              {64, s32.data(), s32.size()}, {24, junk, sizeof junk},
                              {32, s32.data(), s32.size()}, {16, s32.data(), s32.size()},
                              {0, s16.data(), s16.size()}};
  const auto icons = quillett::main::decode_window_icons(images);
  std::vector<std::pair<int, int>> sizes;
  sizes.reserve(icons.size());
  for (const auto& icon : icons) sizes.emplace_back(icon.width, icon.height);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{16, 16}, {32, 32}, {48, 48}}));
  // The value 1 shows that the 16 came from its own data and not from the entry that pairs 16 with
  // the 32 image's bytes.
  EXPECT_EQ(icons.front().rgba.front(), 1);
  EXPECT_EQ(icons.back().rgba.back(), 3);
}

}  // namespace
