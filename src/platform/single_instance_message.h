#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillett::platform {

// What a second launch hands to the running instance.
struct SecondInstanceMessage {
  std::string cwd;
  std::vector<std::string> args;  // program path first
  // The launch's startup-notification ID or activation token; empty when it
  // had none or an unusable one.
  std::string startup_id;
};

// The last argument of a message that carries a startup ID. A running
// instance of an older version takes it for one more argument and ignores it.
inline constexpr std::string_view kStartupIdArgument = "--x-startup-id=";

// Whether text can serve as a startup ID: 1 to 256 printable ASCII characters
// without spaces, quotes, backslashes or the message's "|".
bool usable_startup_id(std::string_view text);

// "cwd|arg|arg…" followed by one zero byte; a usable startup ID travels as
// one more argument, kStartupIdArgument followed by the ID (an empty one when
// the launch's own last argument begins like it). An unreadable working folder
// is passed as an empty cwd.
std::string encode_second_instance_message(const std::string& cwd,
                                           const std::vector<std::string>& args,
                                           const std::string& startup_id = {});

// Reads up to the first zero byte (or the end), replaces invalid UTF-8 with
// U+FFFD, splits at the first "|" into the folder and the rest, and the rest
// at every "|". An argument that contained "|" therefore arrives in pieces.
// A last argument that carries a startup ID is taken out of the arguments;
// the ID is kept only when usable.
SecondInstanceMessage decode_second_instance_message(std::string_view data);

// Replaces each maximal invalid subsequence with U+FFFD.
std::string sanitize_utf8(std::string_view text);

}  // namespace quillett::platform
