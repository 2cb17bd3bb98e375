/*
 * Follows a command from a page call to its reply: lookup by exact name, decoding of arguments,
 * running the body on the calling thread or the worker pool, and the answer when a body throws or
 * stays silent. DispatchTest uses a small table of its own, while the ProgramCommands tests take
 * the real table and hold it against the bridge script and against what the bodies decode. FakeApp
 * plays the platform, and pooled bodies wait in its queue until a test calls run_spawned().
 */
#include "main/dispatch_command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "main/bridge_script.h"
#include "main/command_args.h"
#include "platform/fake/fake_app.h"

namespace quillett::main {
namespace {

using nlohmann::json;
using platform::InvokeBody;
using platform::Reply;
using platform::fake::FakeApp;

// Sends its `name` argument back, so a test can see that the right arguments arrived. A failed
// decode is answered with the error text and ends the body there, which keeps it to one answer on
// either path.
void echo_name(platform::App&, platform::IncomingCommand& command) {
  auto name = arg<std::string>(command.body, command.name, "name");
  if (!name) return command.responder.respond(Reply::of_error(name.error()));
  command.responder.respond(Reply::of_json(name.value()));
}

// Decodes without a type check, so even a JSON null comes back as a normal reply.
void echo_any(platform::App&, platform::IncomingCommand& command) {
  auto value = arg_any(command.body, command.name, "response");
  if (!value) return command.responder.respond(Reply::of_error(value.error()));
  command.responder.respond(Reply::of_json(value.value()));
}

// Leaves by exception before answering, so the error reply has to come from the dispatcher.
void throws(platform::App&, platform::IncomingCommand&) {
  throw std::runtime_error("broke");
}
// Returns with the responder untouched, the other way a body can leave a call unanswered.
void forgets(platform::App&, platform::IncomingCommand&) {}

// The rows list no argument keys; the bodies name the keys they decode. One row is marked Task, to
// compare pooled running with the Main rows.
const CommandEntry kEntries[] = {
    {"backup_read", Runs::Main, echo_name},
    {"backup_list", Runs::Main, echo_name},
    {"open_update", Runs::Main, echo_name},
    {"fetch_site_icon", Runs::Task, echo_name},
    {"automation_response", Runs::Main, echo_any},
    {"relaunch", Runs::Main, throws},
    {"did_copy", Runs::Main, forgets},
};

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() : table_(kEntries) {
    // The returned bool says whether the table had the name, and the tests read it back as
    // handled().
    app_.set_command_handler([this](platform::App& app, platform::IncomingCommand& command) {
      return dispatch_with(table_, app, command);
    });
  }
  // Declared before app_, so it is built first and destroyed last: the handler stored in app_
  // reads this table.
  CommandTable table_;
  FakeApp app_;
};

TEST_F(DispatchTest, NamesMatchExactly) {
  // Near misses: wrong case, a space at either end, one letter short, empty and one letter too
  // many. Lookup must neither trim nor match a prefix.
  for (const char* name : {"Backup_read", "backup_read ", " backup_read", "backup_rea", "",
                           "backup_readx", "an_unknown_command_name_that_is_long"}) {
    auto pending = app_.invoke(name, InvokeBody::from_json({{"name", "x"}}));
    EXPECT_FALSE(pending->handled()) << name;
    // An unknown name is left unanswered here; the false result is the only sign the caller gets.
    EXPECT_FALSE(pending->reply()) << name;
  }
  // Same length, different bytes: each of the 11-byte names finds its own body.
  for (const char* name : {"backup_read", "backup_list", "open_update"}) {
    auto pending = app_.invoke(name, InvokeBody::from_json({{"name", name}}));
    ASSERT_TRUE(pending->handled()) << name;
    EXPECT_EQ(pending->reply()->json, name);
  }
}

TEST_F(DispatchTest, ArgumentFailuresNameKeyCommandAndReason) {
  struct Case {
    InvokeBody body;
    std::string reason;
  };
  // One row for each way to fail: no JSON at all, the key absent, a wrong type, and null, which
  // for a string counts as a wrong type and not as a missing key.
  Case cases[] = {
      {InvokeBody::from_bytes({1, 2}), "bytes payload"},
      {InvokeBody::from_json(json::object()), "missing required key name"},
      {InvokeBody::from_json({{"name", 5}}), "type must be string"},
      {InvokeBody::from_json({{"name", nullptr}}), "type must be string"},
  };
  // The reference is not const because each body is moved out of its row into the call.
  for (auto& c : cases) {
    auto reply = app_.invoke("backup_read", std::move(c.body))->reply();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->kind, Reply::Kind::Error);
    EXPECT_NE(reply->error.find("`name`"), std::string::npos) << reply->error;
    EXPECT_NE(reply->error.find("`backup_read`"), std::string::npos) << reply->error;
    EXPECT_NE(reply->error.find(c.reason), std::string::npos) << reply->error;
  }
}

TEST_F(DispatchTest, AnyJsonValueIncludingNullIsAnArgumentButAbsenceIsNot) {
  // The key is present with the value null, which must decode as a value. Testing the value for
  // null instead of looking for the key would make this case look like the missing one below.
  auto with_null = app_.invoke("automation_response",
                               InvokeBody::from_json({{"requestId", "r1"}, {"response", nullptr}}));
  ASSERT_TRUE(with_null->reply());
  EXPECT_EQ(with_null->reply()->kind, Reply::Kind::Json);
  EXPECT_TRUE(with_null->reply()->json.is_null());

  auto missing = app_.invoke("automation_response", InvokeBody::from_json({{"requestId", "r1"}}));
  ASSERT_TRUE(missing->reply());
  EXPECT_EQ(missing->reply()->kind, Reply::Kind::Error);
  EXPECT_NE(missing->reply()->error.find("missing required key response"), std::string::npos);
}

TEST_F(DispatchTest, TaskCommandsAnswerFromTheWorkerPool) {
  auto first = app_.invoke("fetch_site_icon", InvokeBody::from_json({{"name", "a"}}));
  auto second = app_.invoke("fetch_site_icon", InvokeBody::from_json({{"name", "b"}}));
  // The row was found, so the call already counts as handled while its body is still queued.
  EXPECT_TRUE(first->handled());
  EXPECT_FALSE(first->reply());  // nothing ran on the calling thread
  EXPECT_EQ(app_.pending_spawned(), 2u);
  app_.run_spawned();
  // Each queued body must keep its own arguments and responder after invoke() has returned, or the
  // two answers would mix.
  EXPECT_EQ(first->reply()->json, "a");
  EXPECT_EQ(second->reply()->json, "b");
}

TEST_F(DispatchTest, EveryHandledCallIsAnsweredOnce) {
  auto thrown = app_.invoke("relaunch")->reply();
  ASSERT_TRUE(thrown);
  EXPECT_EQ(thrown->kind, Reply::Kind::Error);
  // The reply carries the exception's what() text unchanged.
  EXPECT_EQ(thrown->error, "broke");

  auto forgotten = app_.invoke("did_copy")->reply();
  ASSERT_TRUE(forgotten);
  // Only the kind is checked, as the wording of this error comes from the dispatcher and not from
  // the body.
  EXPECT_EQ(forgotten->kind, Reply::Kind::Error);
}

// Which commands there are is TheBridgeCallsExactlyTheTableWithTheKeysItsRowsName's to check.
TEST(ProgramCommands, TheTableFindsNamesExactly) {
  EXPECT_NE(program_commands().find("page_ready"), nullptr);
  EXPECT_EQ(program_commands().find("Page_ready"), nullptr);
}

// The argument keys of each command the bridge script calls: the members of the object literal
// it passes (`{ name }`, `{ mode: windowModeOf(mode) }`); none for raw bytes or no argument.
// "plugin:" names belong to the platform.
std::map<std::string, std::set<std::string>> bridge_calls() {
  // A named copy, because the regex iterators point into this string for the whole loop.
  const std::string script(kBridgeScript);
  // Group 1 is the command name and group 2 the text between the braces. The braces part is
  // optional and allows no inner braces, so a nested literal matches without keys and then shows
  // up as a difference from the table.
  const std::regex call(R"re(\b(?:invoke|fireAndForget)\("([^"]+)"(?:,\s*\{([^{}]*)\})?)re");
  // Takes the identifier before an optional colon and value, so ` mode: windowModeOf(mode) ` gives
  // `mode`. Members are split at commas first, so a value such as `f(a, b)` leaves the piece `
  // b)`, which fails the match below.
  const std::regex member(R"re(^\s*([A-Za-z_$][\w$]*)\s*(?::[^,]*)?$)re");
  std::map<std::string, std::set<std::string>> called;
  for (auto it = std::sregex_iterator(script.begin(), script.end(), call);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    if (name.starts_with("plugin:")) continue;
    std::set<std::string> keys;
    // When the call passes no object literal, group 2 is empty, getline() yields nothing and the
    // key set stays empty.
    std::stringstream members((*it)[2].str());
    for (std::string part; std::getline(members, part, ',');) {
      std::smatch key;
      EXPECT_TRUE(std::regex_match(part, key, member)) << name << ": " << part;
      keys.insert(key[1]);
    }
    // emplace() keeps the keys of the first call site; a later call of the same command must pass
    // the same set.
    auto [at, first] = called.emplace(name, keys);
    EXPECT_TRUE(first || at->second == keys) << name << " is called with different keys";
  }
  return called;
}

// The bridge script is the page's only caller, so a command on one side only is a fault: a call
// nothing answers, or a body nothing calls; and so is a key the two spell differently, which the
// body refuses while a fire-and-forget caller never hears of it.
TEST(ProgramCommands, TheBridgeCallsExactlyTheTableWithTheKeysItsRowsName) {
  std::map<std::string, std::set<std::string>> table;
  for (const CommandEntry& entry : program_commands().entries()) {
    // Indexing creates the entry even for a row without keys, so commands that take no arguments
    // are compared as well.
    auto& keys = table[std::string(entry.name)];
    for (std::string_view key : entry.args) {
      if (!key.empty()) keys.emplace(key);
    }
  }
  EXPECT_EQ(bridge_calls(), table);
}

// A row's keys are the ones its body decodes: with the earlier keys present (as text) and the
// next one missing, the body refuses the call naming that key.
TEST(ProgramCommands, EachBodyDecodesTheKeysItsRowNames) {
  FakeApp app;
  app.add_window("main");
  app.set_command_handler(dispatch_command);
  for (const CommandEntry& entry : program_commands().entries()) {
    json body = json::object();
    for (std::string_view key : entry.args) {
      // An empty key ends the row's list, so a row must fill its keys from the front.
      if (key.empty()) break;
      // For a row with keys a and b, the first call sends {} and must be refused over a, the
      // second sends {"a": "x"} and must be refused over b. No call has all the keys, so no body
      // here gets past its decoding.
      auto pending = app.invoke(std::string(entry.name), InvokeBody::from_json(body));
      // Task rows answer only once the queue is run.
      app.run_spawned();
      const auto reply = pending->reply();
      ASSERT_TRUE(reply) << entry.name;
      ASSERT_EQ(reply->kind, Reply::Kind::Error) << entry.name << " without " << key;
      EXPECT_TRUE(reply->error.starts_with(invalid_args_text(entry.name, key, "")) &&
                  reply->error.ends_with("missing required key " + std::string(key)))
          << entry.name << ": " << reply->error;
      // Later rounds rely on this text being accepted: if an earlier key needed another type, the
      // error would name that key instead of the missing one.
      body[std::string(key)] = "x";
    }
  }
}

TEST(ProgramCommands, SetThemeWithANumberIsRefusedBeforeItsBodyRuns) {
  FakeApp app;
  auto& window = app.add_window("main");
  app.set_command_handler(dispatch_command);
  auto reply = app.invoke("set_theme", InvokeBody::from_json({{"theme", 5}}))->reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->kind, Reply::Kind::Error);
  EXPECT_NE(reply->error.find("`theme`"), std::string::npos);
  EXPECT_NE(reply->error.find("`set_theme`"), std::string::npos);
  // The fake window records calls that change it, so an empty list shows the body stopped at the
  // bad argument.
  EXPECT_TRUE(window.calls().empty());
}

// Parsed iteratively, like the IPC transport does, so building it cannot overflow.
json nested_arrays(std::size_t depth) {
  // A depth of 3 gives [[[]]].
  return json::parse(std::string(depth, '[') + std::string(depth, ']'));
}

TEST(ArgumentDepth, DeepArgumentsAreRefusedWithoutRecursing) {
  auto body = [](json value) { return InvokeBody::from_json({{"response", std::move(value)}}); };
  // Exactly the limit is accepted, and the object around the value does not use up a level.
  EXPECT_TRUE(arg_any(body(nested_arrays(kMaxArgumentDepth)), "cmd", "response"));
  // One past the limit pins the boundary; 100,000 levels are there because a check that recursed
  // that far could exhaust the stack.
  for (std::size_t depth : {kMaxArgumentDepth + 1, std::size_t{100'000}}) {
    auto deep = arg_any(body(nested_arrays(depth)), "cmd", "response");
    ASSERT_FALSE(deep) << depth;
    // rfind() with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(deep.error().rfind("invalid args `response` for command `cmd`: nested deeper", 0), 0u)
        << deep.error();
  }
  // An array is not a string either, but the depth error must win: depth is checked before the
  // type.
  auto typed = arg<std::string>(body(nested_arrays(100'000)), "cmd", "response");
  ASSERT_FALSE(typed);
  EXPECT_NE(typed.error().find("nested deeper"), std::string::npos);
}

TEST(ArgumentDepth, EveryDecodingCommandRefusesADeepArgument) {
  // The window and preference commands, one word or flag each: a sample of the decoding
  // commands. Every command decodes through arg_any() (arg() calls it), whose limit
  // DeepArgumentsAreRefusedWithoutRecursing checks.
  const std::pair<const char*, const char*> decoding[] = {
      {"set_theme", "theme"},
      {"set_window_mode", "mode"},
      {"set_close_behavior", "behavior"},
      {"set_mini_hide_policy", "policy"},
      {"set_launch_at_login", "enabled"},
  };
  FakeApp app;
  app.add_window("main");
  app.set_command_handler(dispatch_command);
  for (auto [name, key] : decoding) {
    // The reply is read without run_spawned(), so these commands must answer on the calling
    // thread.
    auto reply = app.invoke(name, InvokeBody::from_json({{key, nested_arrays(100'000)}}))->reply();
    ASSERT_TRUE(reply) << name;
    EXPECT_EQ(reply->kind, Reply::Kind::Error) << name;
    EXPECT_NE(reply->error.find("nested deeper"), std::string::npos) << name << reply->error;
  }
}

}  // namespace
}  // namespace quillett::main
