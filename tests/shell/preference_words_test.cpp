// The words the page pushes for its preferences, from the fixture the page's tests read too
// (page/settings/preferences.test.ts): the shell takes an unknown word as "change nothing", so
// a word spelled differently on one side would otherwise fail in silence.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "platform/fake/fake_app.h"
#include "shell/shell.h"
#include "window_mode/mode_commands.h"

namespace quillett {
namespace {

// What the shell makes of a word, as text to tell the values apart; nullopt when the shell
// takes the word for no value at all.
using Parser = std::function<std::optional<std::string>(const std::string&)>;

template <class Parse>
Parser enum_parser(Parse parse) {
  return [parse](const std::string& word) -> std::optional<std::string> {
    const auto value = parse(word);
    if (!value) return std::nullopt;
    return std::to_string(static_cast<int>(*value));
  };
}

nlohmann::json preference_words() {
  std::ifstream in(std::string(QUILLETT_FIXTURES) + "/settings/preference-words.json");
  auto fixture = nlohmann::json::parse(in);
  fixture.erase("about");
  return fixture;
}

TEST(PreferenceWords, TheShellTakesEachWordOfEachPushedPreferenceAsAValueOfItsOwn) {
  platform::fake::FakeApp app;
  auto& window = app.add_window("main");
  const std::map<std::string, Parser> parsers{
      // The theme the window was given, as the fake backend records it.
      {"theme",
       [&](const std::string& word) -> std::optional<std::string> {
         window.clear_calls();
         const bool answered = window_mode::set_theme(app, word).json.is_null();
         auto calls = window.calls();
         return answered && calls.size() == 1 ? std::optional(calls.front()) : std::nullopt;
       }},
      {"closeBehavior", enum_parser(shell::close_behavior_from_word)},
      {"miniHidePolicy", enum_parser(shell::mini_hide_policy_from_word)},
  };

  const nlohmann::json fixture = preference_words();
  ASSERT_FALSE(fixture.empty());
  for (const auto& [preference, words] : fixture.items()) {
    const auto parser = parsers.find(preference);
    ASSERT_NE(parser, parsers.end()) << "no parser for the words of " << preference;
    EXPECT_FALSE(words.empty()) << preference;
    std::set<std::string> taken;
    for (const auto& word : words.get<std::vector<std::string>>()) {
      const auto value = parser->second(word);
      ASSERT_TRUE(value) << preference << ": " << word;
      EXPECT_TRUE(taken.insert(*value).second) << preference << ": " << word;
    }
  }
  for (const auto& [preference, parser] : parsers) {
    EXPECT_TRUE(fixture.contains(preference)) << "a parser without words: " << preference;
  }
}

}  // namespace
}  // namespace quillett
