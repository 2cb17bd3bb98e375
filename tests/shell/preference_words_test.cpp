// The words the page pushes for its preferences, from the table the page's tests read too
// (page/settings/preferences.test.ts): the shell takes an unknown word as "change nothing", so
// a word spelled differently on one side would otherwise fail in silence.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_app.h"
#include "shell/shell.h"
#include "window_mode/mode_commands.h"

namespace quillett {
namespace {

std::vector<std::string> words_of(const char* preference) {
  std::ifstream in(std::string(QUILLETT_FIXTURES) + "/settings/preference-words.json");
  auto words = nlohmann::json::parse(in).at(preference).get<std::vector<std::string>>();
  EXPECT_FALSE(words.empty()) << preference;
  return words;
}

// Every word of `preference` is taken by `take`, each as a value of its own.
template <class Take>
void expect_each_word_its_own(const char* preference, Take take) {
  std::set<typename decltype(take(std::string()))::value_type> taken;
  for (const auto& word : words_of(preference)) {
    auto value = take(word);
    ASSERT_TRUE(value) << preference << ": " << word;
    EXPECT_TRUE(taken.insert(*value).second) << preference << ": " << word;
  }
}

TEST(PreferenceWords, TheShellTakesEachCloseBehaviourAndMiniHidePolicyWord) {
  expect_each_word_its_own("closeBehavior", shell::close_behavior_from_word);
  expect_each_word_its_own("miniHidePolicy", shell::mini_hide_policy_from_word);
}

TEST(PreferenceWords, EachThemeWordSetsAThemeOfItsOwn) {
  platform::fake::FakeApp app;
  auto& window = app.add_window("main");
  // The theme the window was given, as the fake backend records it.
  expect_each_word_its_own("theme", [&](const std::string& word) {
    window.clear_calls();
    const bool answered = window_mode::set_theme(app, word).json.is_null();
    auto calls = window.calls();
    return answered && calls.size() == 1 ? std::optional(calls.front()) : std::nullopt;
  });
}

}  // namespace
}  // namespace quillett
