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
}

}  // namespace
}  // namespace quillett::platform
