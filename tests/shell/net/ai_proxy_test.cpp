// ai_request through the real libcurl client against a fake OpenAI-style
// endpoint on 127.0.0.1.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ai/ai_commands.h"
#include "curl_init.h"
#include "main/dispatch_command.h"
#include "plain_http_server.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/temp_dir.h"

namespace quillett::ai {
namespace {

using net::testing::PlainHttpServer;
using net::testing::RecordedRequest;
using nlohmann::json;
using platform::InvokeBody;
using platform::Reply;

constexpr char kModels[] = R"({"data":[{"id":"gpt-4o-mini"},{"id":"models/other"}]})";

// The fake endpoint: /v1/models, /v1/chat/completions and a few misbehaviours.
std::string fake_endpoint(const RecordedRequest& request, PlainHttpServer& self,
                          const std::string& other_origin) {
  const std::string& target = request.target;
  if (target == "/v1/models") return PlainHttpServer::response(200, kModels);
  if (target == "/v1/chat/completions") {
    // With exceptions off, a malformed body parses to a discarded value, which is not an object
    // and is echoed as "?".
    const auto body = json::parse(request.body, nullptr, false);
    // Echoes the second message, so the reply proves that the request body arrived intact.
    // Operator [] on a const json value needs the key to exist, so an object body must carry at
    // least two messages.
    const std::string text =
        body.is_object() ? body["messages"][1]["content"].get<std::string>() : std::string("?");
    return PlainHttpServer::response(
        200, json{{"choices", {{{"message", {{"content", "答：" + text}}}}}}}.dump());
  }
  if (target == "/401") {
    return PlainHttpServer::response(401, R"({"error":{"message":"Incorrect API key"}})");
  }
  if (target == "/404") return PlainHttpServer::response(404, "not here");
  if (target == "/500") return PlainHttpServer::response(500, "");
  // The byte E9 alone is not valid UTF-8, so this body cannot be put into a JSON reply unchanged.
  if (target == "/latin1") return PlainHttpServer::response(200, "caf\xE9 ok");
  if (target == "/slow") {
    // Holds the answer back so that the client's own timeout ends the call.
    self.wait_until_stopped();
    return PlainHttpServer::response(200, "late");
  }
  if (target == "/huge") return PlainHttpServer::response(200, std::string(2048, 'x'));
  // Sent without a status line, so the client has nothing to parse as a response.
  if (target == "/broken") return "this is not HTTP\r\n\r\n";
  if (target == "/to-same") return PlainHttpServer::redirect(302, "/v1/models");
  if (target == "/to-localhost") {
    // Same server and port under another host name, so only the host part of the origin changes.
    return PlainHttpServer::redirect(
        307, "http://localhost:" + std::to_string(self.port()) + "/v1/models");
  }
  if (target == "/to-other-port")
    return PlainHttpServer::redirect(307, other_origin + "/v1/models");
  if (target.starts_with("/hops/")) {
    // The number is the count of redirects still to come: /hops/2 leads to /hops/1, then /hops/0,
    // which answers.
    const int left = std::stoi(target.substr(6));
    if (left == 0) return PlainHttpServer::response(200, "arrived");
    return PlainHttpServer::redirect(302, "/hops/" + std::to_string(left - 1));
  }
  return PlainHttpServer::response(404, "");
}

// Runs commands in a fake app against two real loopback servers: endpoint_ is the saved service,
// and other_ has the same host on another port. Settings are saved through ai_save, as the
// command's caller would do, before a request is made.
class AiProxyTest : public ::testing::Test {
 protected:
  AiProxyTest()
      : other_([](const RecordedRequest&, PlainHttpServer&) {
          return PlainHttpServer::response(200, kModels);
        }),
        endpoint_([this](const RecordedRequest& request, PlainHttpServer& self) {
          return fake_endpoint(request, self, other_.origin());
        }) {
    // EXPECT rather than ASSERT, because a failed ASSERT returns from the function and a
    // constructor does not allow that.
    EXPECT_TRUE(net::testing::kCurlReady);
    app_.set_data_dir(dir_.path());
    auto state = std::make_shared<AiState>(net::make_default_http_client);
    // Looks names up in env_ at the time of the call, so a test can set proxy variables after
    // construction and this lookup does not depend on the machine's environment.
    state->environment = [this](const std::string& name) -> std::optional<std::string> {
      auto it = env_.find(name);
      if (it == env_.end()) return std::nullopt;
      return it->second;
    };
    // A borrowed pointer, through which tests change limits and timeouts once the state has been
    // handed to app_.
    state_ = state.get();
    app_.states().manage(state);
    app_.set_command_handler(main::dispatch_command);
  }

  Reply call(const std::string& name, json args) {
    auto pending = app_.invoke(name, InvokeBody::from_json(std::move(args)));
    // Spawned work has to run before the reply is read. A command that still has no reply gives
    // the error "no answer", which fails the caller's check with a readable text.
    app_.run_spawned();
    return pending->reply().value_or(Reply::of_error("no answer"));
  }
  Reply save(const std::string& base_url, const std::string& key) {
    return call("ai_save", {{"settings", {{"baseUrl", base_url}, {"key", key}}}});
  }
  Reply get(const std::string& path) {
    return call("ai_request",
                {{"payload", {{"url", endpoint_.origin() + path}, {"method", "GET"}}}});
  }
  void save_endpoint_key(const std::string& key = "sk-test") {
    auto saved = save(endpoint_.origin() + "/v1", key);
    // A failed ASSERT leaves only this helper, so the calling test goes on and its own checks fail
    // too.
    ASSERT_EQ(saved.kind, Reply::Kind::Json) << saved.error;
  }

  platform::fake::TempDir dir_;
  platform::fake::FakeApp app_;
  std::map<std::string, std::string> env_;
  // Declared before endpoint_, whose handler asks other_ for its origin: members are destroyed in
  // reverse order, so other_ outlives that handler.
  PlainHttpServer other_;
  PlainHttpServer endpoint_;
  AiState* state_ = nullptr;
};

TEST_F(AiProxyTest, ModelsAndChatReachTheEndpointWithTheKey) {
  save_endpoint_key();
  auto models = get("/v1/models");
  ASSERT_EQ(models.kind, Reply::Kind::Json) << models.error;
  EXPECT_EQ(models.json, (json{{"ok", true}, {"status", 200}, {"text", kModels}}));

  const json body = {
      {"model", "m"},
      {"stream", false},
      {"temperature", 0.3},
      {"messages",
       {{{"role", "system"}, {"content", "p"}}, {{"role", "user"}, {"content", "你好"}}}}};
  auto chat =
      call("ai_request",
           {{"payload", {{"url", endpoint_.origin() + "/v1/chat/completions"}, {"body", body}}}});
  ASSERT_EQ(chat.kind, Reply::Kind::Json) << chat.error;
  // The text field is the endpoint's body as a string, so it is parsed a second time to reach the
  // answer.
  EXPECT_EQ(json::parse(chat.json["text"].get<std::string>())["choices"][0]["message"]["content"],
            "答：你好");

  const auto seen = endpoint_.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].headers.at("authorization"), "Bearer sk-test");
  EXPECT_FALSE(seen[0].has("content-type"));
  EXPECT_FALSE(seen[0].has("user-agent"));
  // The chat payload named no method, only a body, and that is enough to make it a POST.
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].headers.at("content-type"), "application/json");
  EXPECT_EQ(seen[1].headers.at("authorization"), "Bearer sk-test");
  EXPECT_EQ(json::parse(seen[1].body), body);
}

TEST_F(AiProxyTest, StatusesAndOddBodiesComeBackAsTheyCame) {
  save_endpoint_key();
  // An HTTP error status is still an ordinary JSON reply, with ok false and the body kept. For
  // /latin1 the invalid byte E9 comes back as EF BF BD, the UTF-8 form of the replacement
  // character.
  const std::tuple<const char*, int, const char*> cases[] = {
      {"/401", 401, R"({"error":{"message":"Incorrect API key"}})"},
      {"/404", 404, "not here"},
      {"/500", 500, ""},
      {"/latin1", 200, "caf\xEF\xBF\xBD ok"},
  };
  for (const auto& [path, status, text] : cases) {
    auto reply = get(path);
    ASSERT_EQ(reply.kind, Reply::Kind::Json) << path << reply.error;
    EXPECT_EQ(reply.json, (json{{"ok", status == 200}, {"status", status}, {"text", text}}))
        << path;
  }
}

TEST_F(AiProxyTest, TransportFailuresAreWorded) {
  save_endpoint_key();
  // Half of the 2048 bytes that /huge sends.
  state_->max_body_bytes = 1024;
  EXPECT_EQ(get("/huge").error, kTextCannotConnect);
  EXPECT_EQ(get("/broken").error, kTextCannotConnect);
  // Shortened only now, so the two calls above are not at risk of ending as timeouts.
  state_->request_timeout = std::chrono::milliseconds(200);
  EXPECT_EQ(get("/slow").error, kTextTimeout);

  // A closed port on the saved origin.
  int closed_port = 0;
  {
    // Lives only inside this block: it lends a real port number, and once it is destroyed nothing
    // of this test listens there.
    PlainHttpServer gone([](const RecordedRequest&, PlainHttpServer&) { return std::string(); });
    closed_port = gone.port();
  }
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port);
  // The settings move to the closed port first, so the request stays on the saved origin and the
  // connection is what fails.
  ASSERT_EQ(save(closed + "/v1", "sk").kind, Reply::Kind::Json);
  EXPECT_EQ(call("ai_request", {{"payload", {{"url", closed + "/v1/models"}}}}).error,
            kTextCannotConnect);
}

TEST_F(AiProxyTest, KeyWithLineBreaksIsRefusedAndNeverSent) {
  save_endpoint_key();
  // Covers CR with LF, each of them alone, and DEL (0x7F), a control character above the printable
  // range.
  for (const char* key : {"sk-a\r\nX-Injected: yes", "sk-a\nb", "sk-a\rb", "sk-a\x7F"}) {
    EXPECT_EQ(save(endpoint_.origin() + "/v1", key).error, kTextKeyControl) << key;
  }
  // A refused save must leave the earlier key in place, so this request still carries sk-test.
  ASSERT_EQ(get("/v1/models").kind, Reply::Kind::Json);
  EXPECT_EQ(endpoint_.requests().back().headers.at("authorization"), "Bearer sk-test");
  EXPECT_FALSE(endpoint_.requests().back().has("x-injected"));

  // A key stored before saving refused them still never reaches the endpoint.
  ASSERT_TRUE(app_.fake_credentials().write("dev.quillett.desktop", "ai-key", "sk-a\r\nX: y"));
  const auto before = endpoint_.requests().size();
  // The endpoint is running, yet the error reads like a failed connection; the unchanged request
  // count below shows that the request was stopped before sending.
  EXPECT_EQ(get("/v1/models").error, kTextCannotConnect);
  EXPECT_EQ(endpoint_.requests().size(), before);
}

TEST_F(AiProxyTest, RedirectsKeepTheKeyOnlyWithinTheOrigin) {
  save_endpoint_key();
  for (const char* path : {"/to-same", "/to-localhost", "/to-other-port"}) {
    auto reply = get(path);
    ASSERT_EQ(reply.kind, Reply::Kind::Json) << path << reply.error;
    EXPECT_EQ(reply.json["text"], kModels) << path;
  }
  const auto seen = endpoint_.requests();
  ASSERT_EQ(seen.size(), 5u);  // same: 2, localhost: 2, other port: 1
  // The second hop of /to-same: the key survives a redirect within the origin.
  EXPECT_EQ(seen[1].headers.at("authorization"), "Bearer sk-test");
  // Entries 2 and 3 are the two hops of /to-localhost, the redirect and its target.
  EXPECT_EQ(seen[2].target, "/to-localhost");
  EXPECT_FALSE(seen[3].has("authorization"));  // localhost is another host
  // The host is the same and only the port differs, which is enough to drop the key.
  ASSERT_EQ(other_.requests().size(), 1u);
  EXPECT_FALSE(other_.requests()[0].has("authorization"));

  // Ten redirects are the limit: /hops/10 reaches /hops/0 on the tenth, while /hops/11 would need
  // an eleventh.
  auto ten = get("/hops/10");
  ASSERT_EQ(ten.kind, Reply::Kind::Json) << ten.error;
  EXPECT_EQ(ten.json["text"], "arrived");
  EXPECT_EQ(get("/hops/11").error, kTextCannotConnect);
}

TEST_F(AiProxyTest, LoopbackIsNeverProxiedAndRemoteHostsAre) {
  // Answers 502 to everything, so a request sent through it could not return the model list.
  PlainHttpServer proxy(
      [](const RecordedRequest&, PlainHttpServer&) { return PlainHttpServer::response(502, ""); });
  env_ = {{"HTTP_PROXY", proxy.origin()},
          {"HTTPS_PROXY", proxy.origin()},
          {"ALL_PROXY", proxy.origin()}};
  save_endpoint_key();
  auto reply = get("/v1/models");
  ASSERT_EQ(reply.kind, Reply::Kind::Json) << reply.error;
  EXPECT_TRUE(proxy.requests().empty());

  // A remote https endpoint goes through the proxy as a tunnel: the proxy
  // sees the host it is asked for, never the key.
  ASSERT_EQ(save("https://api.remote.test/v1", "sk-remote").kind, Reply::Kind::Json);
  // The 502 answer to CONNECT means that no tunnel opens, so the request inside it is not sent.
  EXPECT_EQ(call("ai_request", {{"payload", {{"url", "https://api.remote.test/v1/models"}}}}).error,
            kTextCannotConnect);
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
  // The saved URL has no port; 443 comes from the https scheme.
  EXPECT_EQ(proxy.requests()[0].target, "api.remote.test:443");
  EXPECT_FALSE(proxy.requests()[0].has("authorization"));
}

}  // namespace
}  // namespace quillett::ai
