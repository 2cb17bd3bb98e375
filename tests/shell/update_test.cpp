#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/fake/fake_services.h"
#include "update/build_time.h"
#include "update/update_check.h"
#include "update/version.h"

namespace quillett::update {
namespace {

TEST(UpdateVersion, ParsesThreeNumbersOnly) {
  const struct {
    const char* text;
    std::optional<Version> version;
  } cases[] = {
      {"1.2.3", Version{1, 2, 3}},
      {"  v1.2.3\t", Version{1, 2, 3}},
      {"vv01.+2.003", Version{1, 2, 3}},
      {"18446744073709551615.0.0", Version{18446744073709551615ull, 0, 0}},
      {"18446744073709551616.0.0", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1..3", std::nullopt},
      {"1.2.3-beta", std::nullopt},
      {"1.2.3+build", std::nullopt},
      {"V1.2.3", std::nullopt},
      {"1.2.-3", std::nullopt},
      {"1.2.++3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.version) << c.text;
  EXPECT_LT(*parse_version("1.9.9"), *parse_version("1.10.0"));
}

TEST(UpdateVersion, KeepsFiveShortNotes) {
  std::string cjk;
  for (int i = 0; i < 90; ++i) cjk += "新";
  std::string cjk80;
  for (int i = 0; i < 80; ++i) cjk80 += "新";
  EXPECT_EQ(take_release_notes({" a ", "", "  ", "b", cjk, "c", "d", "e", "f"}),
            (std::vector<std::string>{"a", "b", cjk80, "c", "d"}));
}

TEST(UpdateBuildTime, FormatsUtcSeconds) {
  EXPECT_EQ(format_build_time(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(format_build_time(1'700'000'000), "2023-11-14T22:13:20.000Z");
  EXPECT_EQ(format_build_time(-1), "");
  EXPECT_EQ(executable_build_time().size(), 24u);
}

TEST(UpdateOpen, OpensTheLastDownloadPage) {
  platform::fake::FakeOpener opener;
  SharedText url;
  EXPECT_EQ(open_update(url, opener).json, false);
  EXPECT_TRUE(opener.urls().empty());

  url.set("https://example.com/dl");
  EXPECT_EQ(open_update(url, opener).json, true);
  EXPECT_EQ(opener.urls(), std::vector<std::string>{"https://example.com/dl"});

  opener.fail("no handler");
  auto failed = open_update(url, opener);
  EXPECT_EQ(failed.kind, platform::Reply::Kind::Error);
  EXPECT_EQ(failed.error, "no handler");
}

}  // namespace
}  // namespace quillett::update
