#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillett::platform {

// What a second launch hands to the running instance.
struct SecondInstanceMessage {
  std::string cwd;
  std::vector<std::string> args;  // program path first
};

// "cwd|arg|arg…" followed by one zero byte. An unreadable working folder is
// passed as an empty cwd.
std::string encode_second_instance_message(const std::string& cwd,
                                           const std::vector<std::string>& args);

// Reads up to the first zero byte (or the end), replaces invalid UTF-8 with
// U+FFFD, splits at the first "|" into the folder and the rest, and the rest
// at every "|". An argument that contained "|" therefore arrives in pieces.
SecondInstanceMessage decode_second_instance_message(std::string_view data);

// Replaces each maximal invalid subsequence with U+FFFD.
std::string sanitize_utf8(std::string_view text);

}  // namespace quillett::platform
