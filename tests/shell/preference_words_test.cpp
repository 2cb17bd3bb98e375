// The words the page pushes for its preferences, from the table the page's tests read too
// (page/settings/preferences.test.ts): the shell takes an unknown word as "change nothing", so
// a word spelled differently on one side would otherwise fail in silence.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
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

TEST(PreferenceWords, EachCloseBehaviourWordIsItsOwnBehaviour) {
  std::set<shell::CloseBehavior> behaviors;
  for (const auto& word : words_of("closeBehavior")) {
    auto behavior = shell::close_behavior_from_word(word);
    ASSERT_TRUE(behavior) << word;
    EXPECT_TRUE(behaviors.insert(*behavior).second) << word;
  }
}

TEST(PreferenceWords, EachMiniHidePolicyWordIsItsOwnPolicy) {
  std::set<shell::MiniHidePolicy> policies;
  for (const auto& word : words_of("miniHidePolicy")) {
    auto policy = shell::mini_hide_policy_from_word(word);
    ASSERT_TRUE(policy) << word;
    EXPECT_TRUE(policies.insert(*policy).second) << word;
  }
}

TEST(PreferenceWords, EachThemeWordSetsItsOwnTheme) {
  platform::fake::FakeApp app;
  auto& window = app.add_window("main");
  std::set<std::vector<std::string>> applied;
  for (const auto& word : words_of("theme")) {
    window.clear_calls();
    EXPECT_TRUE(window_mode::set_theme(app, word).json.is_null()) << word;
    ASSERT_EQ(window.calls().size(), 1u) << word;
    EXPECT_TRUE(applied.insert(window.calls()).second) << word;
  }
}

}  // namespace
}  // namespace quillett
