#include "platform/single_instance_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillett::platform {
namespace {

using std::string_literals::operator""s;

TEST(SecondInstanceMessage, EncodesFolderThenArgumentsWithOneZeroByte) {
  EXPECT_EQ(encode_second_instance_message("/home/a", {"/usr/bin/quillett", "--hidden"}),
            "/home/a|/usr/bin/quillett|--hidden\0"s);
  EXPECT_EQ(encode_second_instance_message("", {"quillett"}), "|quillett\0"s);
}

TEST(SecondInstanceMessage, DecodesTheWayTheFirstInstanceReadsIt) {
  struct Case {
    const char* what;
    std::string data;
    std::string cwd;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"plain",
       "/home/a|/usr/bin/quillett|--hidden\0"s,
       "/home/a",
       {"/usr/bin/quillett", "--hidden"}},
      {"a bar inside an argument splits it", "/w|q|a|b\0"s, "/w", {"q", "a", "b"}},
      {"unreadable folder", "|quillett\0"s, "", {"quillett"}},
      {"invalid UTF-8 replaced", "/h\xFFme|q\xC3\0"s, "/h\xEF\xBF\xBDme", {"q\xEF\xBF\xBD"}},
      {"overlong and surrogate forms replaced",
       "/|\xC0\xAF|\xED\xA0\x80\0"s,
       "/",
       {"\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
      {"valid multibyte kept", "/文件|q|é\xF0\x9F\x98\x80\0"s, "/文件", {"q", "é\xF0\x9F\x98\x80"}},
      {"bytes after the zero byte ignored", "/w|q\0|junk"s, "/w", {"q"}},
      {"no zero byte", "/w|q"s, "/w", {"q"}},
      {"empty argument list part", "/w|\0"s, "/w", {""}},
      {"no bar at all", "/w\0"s, "/w", {}},
  };
  for (const auto& c : cases) {
    SecondInstanceMessage message = decode_second_instance_message(c.data);
    EXPECT_EQ(message.cwd, c.cwd) << c.what;
    EXPECT_EQ(message.args, c.args) << c.what;
  }
}

TEST(SecondInstanceMessage, RoundTripsArgumentsWithoutBars) {
  std::vector<std::string> args = {"/opt/q/quillett", "--hidden", "ünïcode", ""};
  SecondInstanceMessage message =
      decode_second_instance_message(encode_second_instance_message("/tmp/x y", args));
  EXPECT_EQ(message.cwd, "/tmp/x y");
  EXPECT_EQ(message.args, args);

  // A last argument of the launch's own that begins as the startup ID's does stays its own.
  for (const std::string id : {"", "openbox-7"}) {
    const std::vector<std::string> own = {"quillett", "--x-startup-id=typed"};
    message = decode_second_instance_message(encode_second_instance_message("/w", own, id));
    EXPECT_EQ(message.args, own) << id;
    EXPECT_EQ(message.startup_id, id);
  }
}

TEST(SecondInstanceMessage, CarriesAUsableStartupIdAsALastArgumentOlderReadersIgnore) {
  const std::string id = "openbox-42-host-quillett-0_TIME1234";
  const std::string data = encode_second_instance_message("/w", {"quillett", "--hidden"}, id);
  EXPECT_EQ(data, "/w|quillett|--hidden|--x-startup-id=" + id + "\0"s);
  SecondInstanceMessage message = decode_second_instance_message(data);
  EXPECT_EQ(message.cwd, "/w");
  EXPECT_EQ(message.args, (std::vector<std::string>{"quillett", "--hidden"}));
  EXPECT_EQ(message.startup_id, id);

  // A message without one, as older launches send it.
  message = decode_second_instance_message("/w|quillett\0"s);
  EXPECT_EQ(message.startup_id, "");
  EXPECT_EQ(message.args, std::vector<std::string>{"quillett"});
}

TEST(SecondInstanceMessage, UsesOnlyShortPrintableStartupIdsWithoutSeparators) {
  const std::pair<std::string, bool> cases[] = {
      {"gnome-shell/Quillett/1234-5-host_TIME99", true},
      {"0123456789abcdef0123456789abcdef", true},
      {std::string(256, 'a'), true},
      {std::string(257, 'a'), false},
      {"", false},
      {"id with space", false},
      {"id|bar", false},
      {"quote\"d", false},
      {"back\\slash", false},
      {"new\nline", false},
      {"tab\there", false},
      {"del\x7f", false},
      {"caf\xC3\xA9", false},
  };
  for (const auto& [id, usable] : cases) {
    EXPECT_EQ(usable_startup_id(id), usable) << id;
    // Never sent when unusable, and dropped (with its argument) when received.
    const std::string sent = encode_second_instance_message("/w", {"quillett"}, id);
    EXPECT_EQ(sent.find("--x-startup-id=") != std::string::npos, usable) << id;
    if (id.find('|') != std::string::npos) continue;  // arrives as two arguments
    const auto received =
        decode_second_instance_message("/w|quillett|--x-startup-id=" + id + "\0"s);
    EXPECT_EQ(received.startup_id, usable ? id : "") << id;
    EXPECT_EQ(received.args, std::vector<std::string>{"quillett"}) << id;
  }
}

}  // namespace
}  // namespace quillett::platform
