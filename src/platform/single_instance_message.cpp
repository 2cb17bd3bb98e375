/*
 * Packs a launch's folder, arguments and startup ID into one "|"-separated message and unpacks it
 * again on receipt. Encoding copies its text unchanged. Decoding cuts at the zero byte and repairs
 * the UTF-8 before it splits, so the fields it fills hold valid text. Both directions test the ID
 * with the same rule and must agree on how a trailing ID argument is recognised.
 */
#include "platform/single_instance_message.h"

#include <cstdint>

namespace quillett::platform {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// Launchers' IDs are a few dozen characters; the bound keeps outside input small.
constexpr std::size_t kMaxStartupId = 256;

// Length of the valid UTF-8 sequence at text[i], or the length of the maximal
// invalid prefix (at least 1) negated.
int utf8_sequence(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  std::uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  int need;
  // These bounds apply to the second byte only. E0 needs A0 or more and F0 needs 90 or more, which
  // rules out overlong forms; ED stops at 9F to exclude surrogates, and F4 at 8F to stay within
  // U+10FFFF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    if (i + k >= text.size()) return -k;
    std::uint8_t b = byte(i + k);
    // k counts the lead and the continuation bytes accepted so far. E2 82 41 fails at k = 2 and
    // gives -2, so sanitize_utf8 writes one U+FFFD and resumes at the 41, which survives as "A".
    if (b < low || b > high) return -k;
    low = 0x80;
    high = 0xBF;
  }
  return need + 1;
}

}  // namespace

std::string sanitize_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    int n = utf8_sequence(text, i);
    if (n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out.append(kReplacement);
      i += -n;
    }
  }
  return out;
}

bool usable_startup_id(std::string_view text) {
  if (text.empty() || text.size() > kMaxStartupId) return false;
  for (char c : text) {
    if (c <= ' ' || c > '~' || c == '|' || c == '"' || c == '\\') return false;
  }
  return true;
}

std::string encode_second_instance_message(const std::string& cwd,
                                           const std::vector<std::string>& args,
                                           const std::string& startup_id) {
  std::string message = cwd;
  message += '|';
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (k > 0) message += '|';
    message += args[k];
  }
  // A last argument of the launch's own that looks like the ID's would be taken for it: an
  // empty ID after it is what the decoder takes out instead.
  const bool looks_like_id = !args.empty() && args.back().starts_with(kStartupIdArgument);
  // With no ID and a last argument "--x-startup-id=z", the message ends
  // "|--x-startup-id=z|--x-startup-id="; the decoder removes just the final piece and the launch's
  // own argument stays.
  if (usable_startup_id(startup_id) || looks_like_id) {
    message += '|';
    message += kStartupIdArgument;
    if (usable_startup_id(startup_id)) message += startup_id;
  }
  message += '\0';
  return message;
}

SecondInstanceMessage decode_second_instance_message(std::string_view data) {
  std::size_t end = data.find('\0');
  if (end != std::string_view::npos) data = data.substr(0, end);
  std::string text = sanitize_utf8(data);

  SecondInstanceMessage message;
  std::size_t bar = text.find('|');
  if (bar == std::string::npos) {
    message.cwd = text;
    return message;
  }
  message.cwd = text.substr(0, bar);
  std::size_t start = bar + 1;
  while (true) {
    std::size_t next = text.find('|', start);
    if (next == std::string::npos) {
      message.args.push_back(text.substr(start));
      break;
    }
    message.args.push_back(text.substr(start, next - start));
    start = next + 1;
  }
  // More than one argument is required so that the program path in first place is never taken for
  // an ID.
  if (message.args.size() > 1 && message.args.back().starts_with(kStartupIdArgument)) {
    std::string id = message.args.back().substr(kStartupIdArgument.size());
    message.args.pop_back();
    if (usable_startup_id(id)) message.startup_id = std::move(id);
  }
  return message;
}

}  // namespace quillett::platform
