/*
 * Checks how the router decides who answers a page's command: a registered plugin operation, the
 * program's own handler, or the router itself with an error. Each case builds a fresh app and
 * router, sends one command from a named window and counts the answers and the calls to both
 * handlers. The counts matter as much as the reply, because they show that a refused command ran
 * nothing and that no command was answered twice.
 */
#include "platform/ipc_router.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/fake/fake_app.h"

namespace quillett::platform {
namespace {

AppConfig config_granting_version_to_main() {
  AppConfig config = fake::FakeApp::default_config();
  Capability capability;
  capability.identifier = "main-capability";
  capability.windows = {"main"};
  // The title grant has no matching operation in the router. That lets a test reach the case where
  // permission is given but nothing can run the command, which reads as not found.
  capability.grants = {{"app", "version"}, {"window", "title"}};
  config.capabilities = {capability};
  return config;
}

// The counters start at zero for each routed command; reply stays empty if nothing answered.
struct Routed {
  std::optional<Reply> reply;
  int answers = 0;
  int operation_runs = 0;
  int program_calls = 0;
};

// Routes one call through a router with the "app|version" operation and a
// program handler that knows only "ours".
Routed route(const std::string& name, const std::string& label = "main") {
  fake::FakeApp app({"quillett"}, config_granting_version_to_main());
  Routed routed;
  IpcRouter router;
  router.add_plugin_operation("app", "version", [&](App&, IncomingCommand& command) {
    routed.operation_runs++;
    command.responder.respond(Reply::of_json("1.67.0"));
  });
  router.set_command_handler([&](App&, IncomingCommand& command) {
    routed.program_calls++;
    // Returning false hands the command back unanswered, and the router must then reply that it
    // was not found. A handler that answered and still returned false would cause two answers.
    if (command.name != "ours") return false;
    command.responder.respond(Reply::of_json(true));
    return true;
  });
  IncomingCommand command;
  command.name = name;
  command.window_label = label;
  // The lambdas refer to locals of this function, so the answer has to come before route returns.
  command.responder = Responder([&](Reply reply) {
    routed.answers++;
    routed.reply = std::move(reply);
  });
  router.route(app, std::move(command));
  return routed;
}

TEST(IpcRouter, AnswersEveryPathExactlyOnce) {
  struct Case {
    std::string name;
    std::string label;
    Reply::Kind kind;
    std::string error;  // for errors
    int operation_runs;
    int program_calls;
  };
  // The errors show the order of checks. A name without both parts around "|" is not found,
  // whatever the grants. A well-formed one without a grant for that window is refused, even when
  // no operation exists, as with opener. Only a granted one is looked up, so window|title is not
  // found.
  const Case cases[] = {
      {"plugin:app|version", "main", Reply::Kind::Json, "", 1, 0},
      {"ours", "main", Reply::Kind::Json, "", 0, 1},
      // The program's own commands are never checked against the table.
      {"ours", "other", Reply::Kind::Json, "", 0, 1},
      {"unknown", "main", Reply::Kind::Error, IpcRouter::not_found_text("unknown"), 0, 1},
      // Plugin names never reach the program's handler.
      {"plugin:opener|open_url", "main", Reply::Kind::Error,
       IpcRouter::refused_text("plugin:opener|open_url"), 0, 0},
      {"plugin:app|version", "other", Reply::Kind::Error,
       IpcRouter::refused_text("plugin:app|version"), 0, 0},
      {"plugin:window|title", "main", Reply::Kind::Error,
       IpcRouter::not_found_text("plugin:window|title"), 0, 0},
      {"plugin:app", "main", Reply::Kind::Error, IpcRouter::not_found_text("plugin:app"), 0, 0},
      {"plugin:|version", "main", Reply::Kind::Error, IpcRouter::not_found_text("plugin:|version"),
       0, 0},
      {"plugin:app|", "main", Reply::Kind::Error, IpcRouter::not_found_text("plugin:app|"), 0, 0},
  };
  for (const auto& c : cases) {
    Routed routed = route(c.name, c.label);
    SCOPED_TRACE(c.name + " from " + c.label);
    EXPECT_EQ(routed.answers, 1);
    ASSERT_TRUE(routed.reply.has_value());
    EXPECT_EQ(routed.reply->kind, c.kind);
    if (c.kind == Reply::Kind::Error) {
      EXPECT_EQ(routed.reply->error, c.error);
    }
    EXPECT_EQ(routed.operation_runs, c.operation_runs);
    EXPECT_EQ(routed.program_calls, c.program_calls);
  }
}

TEST(IpcRouter, TextsNameTheCommand) {
  EXPECT_NE(IpcRouter::not_found_text("backup_list").find("backup_list"), std::string::npos);
  EXPECT_NE(IpcRouter::refused_text("plugin:opener|open_url").find("plugin:opener|open_url"),
            std::string::npos);
  // Refused and unknown commands must stay distinguishable, or the table above could not tell them
  // apart.
  EXPECT_NE(IpcRouter::not_found_text("x"), IpcRouter::refused_text("x"));
}

}  // namespace
}  // namespace quillett::platform
