/*
 * Checks two file name rules, the reading of a header value as plain text, and the function that
 * takes a body and its name under a size limit. That function answers with a short error word,
 * empty on success, and the tests fix which error wins: body form and emptiness first, then size,
 * then name. Backup names come from a JSON fixture; the other inputs are built in place.
 */
#include "backup/named_body.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace quillett::backup {
namespace {

using platform::Bytes;
using platform::Headers;
using platform::InvokeBody;

constexpr std::string_view kDaily = "quillet-auto-2026-12-15.json";
const std::string kImage = std::string(64, 'a') + ".bin";

// The same table as the page's tests.
nlohmann::json daily_name_table() {
  std::ifstream in(std::string(QUILLETT_FIXTURES) + "/backup/daily-names.json");
  return nlohmann::json::parse(in);
}

TEST(NameRules, DailyBackupNames) {
  const nlohmann::json table = daily_name_table();
  // An empty list would let its loop pass without testing a single name.
  ASSERT_FALSE(table.at("valid").empty());
  ASSERT_FALSE(table.at("invalid").empty());
  for (const auto& row : table.at("valid")) {
    const auto name = row.at("name").get<std::string>();
    EXPECT_TRUE(is_auto_backup_name(name)) << name;
  }
  for (const auto& row : table.at("invalid")) {
    // Invalid rows are bare strings, while valid rows are objects with a name field.
    const auto name = row.get<std::string>();
    EXPECT_FALSE(is_auto_backup_name(name)) << name;
  }
}

TEST(NameRules, ImageFileNames) {
  EXPECT_TRUE(is_image_file_name(kImage));
  // Zeros and f's are the two ends of lowercase hex. Each refusal below breaks one thing: case,
  // length (63), digit or extension.
  EXPECT_TRUE(is_image_file_name(std::string(32, '0') + std::string(32, 'f') + ".bin"));
  EXPECT_FALSE(is_image_file_name(std::string(64, 'A') + ".bin"));
  EXPECT_FALSE(is_image_file_name(std::string(63, 'a') + ".bin"));
  EXPECT_FALSE(is_image_file_name(std::string(64, 'g') + ".bin"));
  EXPECT_FALSE(is_image_file_name(std::string(64, 'a') + ".bim"));
}

TEST(HeaderText, OnlyTabAndPrintableAsciiCount) {
  Headers headers{{"x-backup-name", "a\tb ~"}};
  EXPECT_EQ(header_text(headers, "x-backup-name"), "a\tb ~");
  // One byte outside the allowed set empties the whole value; the UTF-8 é here is two such bytes.
  headers["x-backup-name"] = "caf\xC3\xA9";
  EXPECT_EQ(header_text(headers, "x-backup-name"), "");
  headers["x-backup-name"] = "a\nb";
  EXPECT_EQ(header_text(headers, "x-backup-name"), "");
  EXPECT_EQ(header_text({}, "x-backup-name"), "");
}

NamedBody take(InvokeBody body, std::string name, std::size_t limit = kBackupBodyLimit) {
  Headers headers{{"x-backup-name", std::move(name)}};
  return take_named_body(std::move(body), headers, limit, is_auto_backup_name);
}

TEST(TakeNamedBody, ErrorsInOrder) {
  EXPECT_EQ(take(InvokeBody::from_json({{"a", 1}}), std::string(kDaily)).error, "input");
  EXPECT_EQ(take(InvokeBody::from_bytes({}), std::string(kDaily)).error, "input");
  // Eleven bytes against a limit of 10, with a valid name, so size alone decides.
  EXPECT_EQ(take(InvokeBody::from_bytes(Bytes(11)), std::string(kDaily), 10).error, "too-large");
  // Too large wins over a bad name; an empty body wins over a bad name.
  EXPECT_EQ(take(InvokeBody::from_bytes(Bytes(11)), "bad", 10).error, "too-large");
  EXPECT_EQ(take(InvokeBody::from_bytes({}), "bad").error, "input");
  EXPECT_EQ(take(InvokeBody::from_bytes(Bytes{1}), "bad").error, "name");
  // The name is valid up to the added byte, so dropping that byte would wrongly let it pass.
  EXPECT_EQ(take(InvokeBody::from_bytes(Bytes{1}), std::string(kDaily) + "\xC3").error, "name");
  EXPECT_EQ(take_named_body(InvokeBody::from_bytes(Bytes{1}), {}, 10, is_auto_backup_name).error,
            "name");
}

// Limits are parameters (the real constants are checked with the command
// table), so no run allocates half a gigabyte.
TEST(TakeNamedBody, ExactlyTheLimitPassesAndOneMoreDoesNot) {
  for (NameRule rule : {is_auto_backup_name, is_image_file_name}) {
    const std::string name = rule == is_auto_backup_name ? std::string(kDaily) : kImage;
    Headers headers{{"x-backup-name", name}};
    auto ok = take_named_body(InvokeBody::from_bytes(Bytes(64, 7)), headers, 64, rule);
    EXPECT_EQ(ok.error, "");
    EXPECT_EQ(ok.name, name);
    EXPECT_EQ(ok.bytes.size(), 64u);
    EXPECT_EQ(take_named_body(InvokeBody::from_bytes(Bytes(65)), headers, 64, rule).error,
              "too-large");
  }
}

}  // namespace
}  // namespace quillett::backup
