/*
 * Checks file names against two fixed shapes and turns an upload into a name with its bytes, or an
 * error word. The rule is passed in as a function pointer, so one intake serves both kinds of
 * file.
 */
#include "backup/named_body.h"

namespace quillett::backup {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool is_auto_backup_name(std::string_view name) {
  constexpr std::string_view prefix = "quillet-auto-";
  constexpr std::string_view suffix = ".json";
  // 13 characters of prefix, 10 of date and 5 of suffix. Testing the length first keeps the cuts
  // below in range and apart.
  if (name.size() != 28) return false;
  if (name.substr(0, prefix.size()) != prefix) return false;
  if (name.substr(name.size() - suffix.size()) != suffix) return false;
  std::string_view date = name.substr(prefix.size(), 10);
  for (std::size_t i = 0; i < date.size(); ++i) {
    bool dash = i == 4 || i == 7;
    if (dash ? date[i] != '-' : !is_digit(date[i])) return false;
  }
  return true;
}

bool is_image_file_name(std::string_view name) {
  // 64 digits plus 4 for ".bin"; the length test comes first because substr(64) throws on a
  // shorter name.
  if (name.size() != 68 || name.substr(64) != ".bin") return false;
  for (char c : name.substr(0, 64)) {
    if (!is_digit(c) && !(c >= 'a' && c <= 'f')) return false;
  }
  return true;
}

NamedBody take_named_body(platform::InvokeBody&& body, const platform::Headers& headers,
                          std::size_t limit, NameRule rule) {
  NamedBody result;
  // An empty body is never too large, so the order of the two refusals does not matter.
  if (!body.is_raw || body.bytes.empty()) {
    result.error = "input";
  } else if (body.bytes.size() > limit) {
    result.error = "too-large";
  } else {
    result.name = header_text(headers, kBackupNameHeader);
    if (!rule(result.name)) {
      result.error = "name";
      // A refused name is not passed on, and the bytes stay in the caller's body.
      result.name.clear();
    } else {
      result.bytes = std::move(body.bytes);
    }
  }
  return result;
}

}  // namespace quillett::backup
