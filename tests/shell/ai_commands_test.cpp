/*
 * Runs the AI commands through the application's real dispatcher, with a temporary data folder, a
 * fake credential store and scripted HTTP answers around them. A save splits its data: the key
 * goes to the credential store and the normalised origin to a file, and the status reports a key
 * only while that file names an origin. The tests follow this pair through saving, clearing and
 * injected failures, then check which requests may carry the key and what is sent. Each test gets
 * a fresh fixture, so nothing saved in one is seen by another.
 */
#include "ai/ai_commands.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "main/dispatch_command.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/temp_dir.h"
#include "support/scripted_http.h"

namespace quillett::ai {
namespace {

using nlohmann::json;
using platform::InvokeBody;
using platform::Reply;
using platform::fake::FakeApp;
using platform::fake::TempDir;
using test_support::ScriptedHttp;

class AiCommandsTest : public ::testing::Test {
 protected:
  // The application shares ownership of the state, so the raw pointer kept in state_ stays valid
  // while the tests use it to replace file operations.
  AiCommandsTest() {
    app_.set_data_dir(dir_.path());
    auto state = std::make_shared<AiState>(http_.factory());
    state_ = state.get();
    app_.states().manage(state);
    app_.set_command_handler(main::dispatch_command);
  }

  // Invokes a command, runs the work it has spawned and only then reads the reply, which may not
  // exist earlier. A missing answer is recorded as a test failure and turned into an error reply,
  // so the caller still has something to inspect.
  Reply call(const std::string& name, json args = json::object()) {
    auto pending = app_.invoke(name, InvokeBody::from_json(std::move(args)));
    EXPECT_TRUE(pending->handled()) << name;
    app_.run_spawned();
    auto reply = pending->reply();
    EXPECT_TRUE(reply) << name;
    return reply.value_or(Reply::of_error("no answer"));
  }

  // Without a key argument the field is still sent, as JSON null; leaving the field out altogether
  // takes a direct call.
  Reply save(const std::string& base_url, json key = nullptr) {
    return call("ai_save", {{"settings", {{"baseUrl", base_url}, {"key", key}}}});
  }
  Reply request(json payload) { return call("ai_request", {{"payload", std::move(payload)}}); }

  std::filesystem::path key_file() const { return dir_.path() / "ai-key.json"; }
  std::string file_text() const {
    std::ifstream in(key_file(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Looks into the fake store itself rather than asking a command, so a test can see a key that
  // the status reports as absent.
  std::optional<std::string> stored_key() {
    auto entries = app_.fake_credentials().entries();
    auto it = entries.find({"dev.quillett.desktop", "ai-key"});
    if (it == entries.end()) return std::nullopt;
    return it->second;
  }
  static json status(bool has_key, const std::string& origin) {
    return {{"hasKey", has_key}, {"origin", origin}};
  }

  TempDir dir_;
  FakeApp app_;
  // The 200 with "{}" is what a request gets when the test has queued no answer of its own.
  ScriptedHttp http_{net::HttpResponse{200, {}, "{}"}};
  AiState* state_ = nullptr;
};

TEST_F(AiCommandsTest, SaveStoresTheTrimmedKeyAndTheOriginFileStatusAndClearFollow) {
  EXPECT_EQ(call("ai_status").json, status(false, ""));
  // The address is reduced to its origin: scheme and host in lower case, the default port 443 and
  // the path dropped. Trimming the key also has to remove U+3000, the ideographic space, which is
  // not ASCII.
  auto saved = save("HTTPS://API.Example.com:443/v1", "  sk-one\u3000\n");
  ASSERT_EQ(saved.kind, Reply::Kind::Json) << saved.error;
  EXPECT_EQ(saved.json, status(true, "https://api.example.com"));
  EXPECT_EQ(saved.json.dump(), R"({"hasKey":true,"origin":"https://api.example.com"})");
  EXPECT_EQ(stored_key(), "sk-one");
  EXPECT_EQ(file_text(), R"({"origin":"https://api.example.com"})");
  // Exactly 0600: an extra bit for the group or for others fails the comparison just as a missing
  // owner bit does.
  EXPECT_EQ(std::filesystem::status(key_file()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(call("ai_status").json, status(true, "https://api.example.com"));

  EXPECT_EQ(call("ai_clear").json, status(false, ""));
  EXPECT_FALSE(stored_key());
  EXPECT_FALSE(std::filesystem::exists(key_file()));
  // Clearing again, with nothing there, still answers the status.
  EXPECT_EQ(call("ai_clear").json, status(false, ""));
}

TEST_F(AiCommandsTest, BlankKeyKeepsTheSavedKeyOnlyForTheSameOrigin) {
  ASSERT_EQ(save("https://api.example.com/v1", "sk-one").kind, Reply::Kind::Json);
  // Port 443 is the default for https and the path is not part of an origin, so this is the same
  // origin and the blank key means "keep the saved one".
  EXPECT_EQ(save("https://api.example.com:443/other", "  ").json,
            status(true, "https://api.example.com"));
  EXPECT_EQ(stored_key(), "sk-one");

  // Null, empty and whitespace-only keys all count as blank. Port 8443 makes another origin, so
  // the saved key must not be carried over to it.
  for (const json& blank : {json(nullptr), json(""), json(" \t ")}) {
    auto other = save("https://api.example.com:8443/v1", blank);
    EXPECT_EQ(other.error, kTextNeedsKey);
  }
  EXPECT_EQ(stored_key(), "sk-one");
  EXPECT_EQ(file_text(), R"({"origin":"https://api.example.com"})");
  // Without the key field at all, and with nothing saved.
  call("ai_clear");
  EXPECT_EQ(call("ai_save", {{"settings", {{"baseUrl", "https://a.example"}}}}).error,
            kTextNeedsKey);
}

TEST_F(AiCommandsTest, SaveRefusesBadEndpointsBeforeChangingAnything) {
  // The key is a usable one, so the refusal can only come from the address: plain http is turned
  // down here even for a loopback address.
  EXPECT_EQ(save("http://127.0.0.2/v1", "sk").error, kTextNeedsHttps);
  EXPECT_EQ(save("not a url", "sk").error, kTextInvalidEndpoint);
  EXPECT_FALSE(stored_key());
  EXPECT_FALSE(std::filesystem::exists(key_file()));
}

TEST_F(AiCommandsTest, OriginFileDeletedByHandReadsAsNoKey) {
  ASSERT_EQ(save("https://api.example.com/v1", "sk-one").kind, Reply::Kind::Json);
  std::filesystem::remove(key_file());
  EXPECT_EQ(call("ai_status").json, status(false, ""));
  // The key is still in the credential store at this point; the missing file alone is enough to
  // stop the request before anything is sent.
  EXPECT_EQ(request({{"url", "https://api.example.com/v1/models"}}).error, kTextNoSavedKey);
  EXPECT_TRUE(http_.sent.empty());
  // A file that is not an origin record counts as no key too.
  std::ofstream(key_file()) << R"({"origin":""})";
  EXPECT_EQ(call("ai_status").json, status(false, ""));
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the next status call. Opening it also truncates, so no earlier record remains.
  std::ofstream(key_file()) << "[1]";
  EXPECT_EQ(call("ai_status").json, status(false, ""));
  // Other fields are ignored.
  std::ofstream(key_file()) << R"({"origin":"https://api.example.com","x":1})";
  EXPECT_EQ(call("ai_status").json, status(true, "https://api.example.com"));
}

// Opening a pipe in the ordinary way waits until someone opens its other end. Nobody does here, so
// code that did so would hang this test instead of failing an expectation.
TEST_F(AiCommandsTest, APipeAtTheOriginFileReadsAsNoKeyAndFailsTheSaveAtOnce) {
  ASSERT_EQ(::mkfifo(key_file().c_str(), 0600), 0);
  EXPECT_EQ(call("ai_status").json, status(false, ""));
  EXPECT_EQ(save("https://api.example.com/v1", "sk-one").kind, Reply::Kind::Error);
  EXPECT_EQ(call("ai_status").json, status(false, ""));
}

// A save to a new origin fails at each of its steps; the old origin never
// ends up paired with the new key.
TEST_F(AiCommandsTest, FailedSaveNeverSendsTheNewKeyToTheOldOrigin) {
  const std::string old_file = R"({"origin":"https://old.example"})";
  // Brings back the old pair before each step. The real file operations and a working store have
  // to be restored first, as the save depends on both.
  const auto reset = [&] {
    state_->files = OriginFileIo::real();
    app_.fake_credentials().fail("");
    ASSERT_EQ(save("https://old.example/v1", "sk-old").kind, Reply::Kind::Json);
  };

  // 1. The old origin file cannot be deleted: nothing changes.
  reset();
  // Deleting the old origin comes before storing the key, so a failure here leaves both halves of
  // the old pair in place.
  state_->files.remove = [](const auto&) { return platform::Status::failure("Permission denied"); };
  EXPECT_EQ(save("https://new.example/v1", "sk-new").error, "Permission denied");
  EXPECT_EQ(stored_key(), "sk-old");
  EXPECT_EQ(file_text(), old_file);

  // 2. The key cannot be stored: the old file is put back.
  reset();
  app_.fake_credentials().fail("no Secret Service");
  EXPECT_EQ(save("https://new.example/v1", "sk-new").error, kTextNoSecureStore);
  // The fault is lifted before the checks, so they look at what the failed save left behind and
  // not at a store that is still failing.
  app_.fake_credentials().fail("");
  EXPECT_EQ(stored_key(), "sk-old");
  EXPECT_EQ(file_text(), old_file);
  EXPECT_EQ(call("ai_status").json, status(true, "https://old.example"));

  // 3. The new origin cannot be written: the new key is stored but reads as no key.
  reset();
  // Only the write is replaced; the removal is still the real one, so the old origin file is gone
  // by the time this fails.
  state_->files.write = [](const auto&, auto) {
    return platform::Status::failure("No space left");
  };
  EXPECT_EQ(save("https://new.example/v1", "sk-new").error, "No space left");
  EXPECT_EQ(stored_key(), "sk-new");
  EXPECT_EQ(call("ai_status").json, status(false, ""));
  // This is the case the order protects: the store now holds sk-new, and a surviving old file
  // would have let it go to old.example.
  EXPECT_EQ(request({{"url", "https://old.example/v1/chat/completions"}}).error, kTextNoSavedKey);
  EXPECT_TRUE(http_.sent.empty());

  // No data folder at all: nothing is stored.
  reset();
  // Kept as the last step because reset does not undo this failure.
  app_.fail_data_dir("no data folder");
  EXPECT_EQ(save("https://new.example/v1", "sk-new").error, "no data folder");
  EXPECT_EQ(stored_key(), "sk-old");
}

TEST_F(AiCommandsTest, RequestGoesOnlyToTheSavedOriginWithTheKey) {
  EXPECT_EQ(request({{"url", "https://api.example.com/v1/models"}}).error, kTextNoSavedKey);
  ASSERT_EQ(save("https://api.example.com/v1", "sk-one").kind, Reply::Kind::Json);
  // The same host on another port is another origin. The http address on the next check gets the
  // https text instead of the mismatch text, so the scheme is judged before the origins are
  // compared.
  EXPECT_EQ(request({{"url", "https://api.example.com:8443/v1/models"}}).error,
            kTextOriginMismatch);
  EXPECT_EQ(request({{"url", "http://api.example.com/v1/models"}}).error, kTextNeedsHttps);
  EXPECT_EQ(request({{"url", "::"}}).error, kTextInvalidEndpoint);
  EXPECT_TRUE(http_.sent.empty());

  // An HTTP error status is still an answer: the reply is JSON with ok false, not an error. The
  // byte FF is not valid UTF-8 and arrives as U+FFFD, so the text can be written as JSON.
  http_.answers.push_back(net::HttpResponse{404, {}, "nope \xFF"});
  auto reply = request({{"url", "HTTPS://api.EXAMPLE.com:443/v1/models#x"}, {"method", "GET"}});
  ASSERT_EQ(reply.kind, Reply::Kind::Json) << reply.error;
  EXPECT_EQ(reply.json.dump(), R"({"ok":false,"status":404,"text":"nope �"})");
  ASSERT_EQ(http_.sent.size(), 1u);
  const auto& sent = http_.sent[0];
  // The request carries the normalised address, with the fragment kept, and the saved origin
  // beside it for the client.
  EXPECT_EQ(sent.url, "https://api.example.com/v1/models#x");
  EXPECT_EQ(sent.expected_origin, "https://api.example.com");
  EXPECT_EQ(http_.options[0].timeout, std::chrono::seconds(60));
  EXPECT_EQ(http_.options[0].max_redirects, 10);
  // A GET carries the key and no other header; the content type is added for POST alone.
  ASSERT_EQ(sent.headers.size(), 1u);
  EXPECT_EQ(sent.headers[0].name, "authorization");
  EXPECT_EQ(sent.headers[0].value, "Bearer sk-one");
}

// Only the exact text "GET" gives a GET, and its body is dropped; "get", "PUT" and a missing
// method all become POST. A string body is sent as it is, other JSON as its compact text, and null
// or no body as an empty one. The payload may also be an array in the order url, method, body, so
// [url, null, [1,"二"]] is a POST of the inner array.
TEST_F(AiCommandsTest, MethodAndBodyFollowThePayload) {
  ASSERT_EQ(save("https://api.example.com/v1", "sk").kind, Reply::Kind::Json);
  struct Case {
    json payload;
    const char* method;
    std::optional<std::string> body;
  };
  const std::string url = "https://api.example.com/v1/chat/completions";
  const Case cases[] = {
      {{{"url", url}, {"method", "GET"}}, "GET", std::nullopt},
      {{{"url", url}, {"method", "GET"}, {"body", {{"a", 1}}}}, "GET", std::nullopt},
      {{{"url", url}, {"method", "get"}}, "POST", ""},
      {{{"url", url}, {"method", "PUT"}, {"body", "x"}}, "POST", "x"},
      {{{"url", url}}, "POST", ""},
      {{{"url", url}, {"body", nullptr}}, "POST", ""},
      {{{"url", url}, {"body", "plain \"text\""}}, "POST", "plain \"text\""},
      {{{"url", url}, {"body", {{"model", "m"}, {"stream", false}}}},
       "POST",
       R"({"model":"m","stream":false})"},
      {json::array({url, nullptr, json::array({1, "二"})}), "POST", R"([1,"二"])"},
      {json::array({url, "GET"}), "GET", std::nullopt},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the size check and sent[0] refer to this request alone.
    http_.sent.clear();
    auto reply = request(c.payload);
    ASSERT_EQ(reply.kind, Reply::Kind::Json) << c.payload.dump() << reply.error;
    ASSERT_EQ(http_.sent.size(), 1u);
    const auto& sent = http_.sent[0];
    EXPECT_EQ(sent.method, c.method) << c.payload.dump();
    EXPECT_EQ(sent.body, c.body) << c.payload.dump();
    const bool typed = std::any_of(sent.headers.begin(), sent.headers.end(), [](const auto& h) {
      return h.name == "content-type" && h.value == "application/json";
    });
    // Even a POST with an empty body is marked as JSON.
    EXPECT_EQ(typed, std::string(c.method) == "POST") << c.payload.dump();
  }
}

TEST_F(AiCommandsTest, TransportFailuresHaveTheirTexts) {
  ASSERT_EQ(save("https://api.example.com/v1", "sk").kind, Reply::Kind::Json);
  // A mismatch found by the client itself is reported as an invalid endpoint; the separate
  // mismatch text belongs to the check made before sending.
  const std::pair<net::HttpFailure, const char*> cases[] = {
      {net::HttpFailure::Timeout, kTextTimeout},
      {net::HttpFailure::TooLarge, kTextCannotConnect},
      {net::HttpFailure::InvalidRequest, kTextCannotConnect},
      {net::HttpFailure::Transport, kTextCannotConnect},
      {net::HttpFailure::OriginMismatch, kTextInvalidEndpoint},
  };
  for (const auto& [failure, text] : cases) {
    // The detail "x" must not show up in the reply, which is compared with the fixed text as a
    // whole.
    http_.answers.push_back(net::HttpError{failure, "x"});
    EXPECT_EQ(request({{"url", "https://api.example.com/v1/models"}}).error, text);
  }
}

TEST_F(AiCommandsTest, MalformedRecordsNameTheirStruct) {
  // The cases cover a value that is no record, an array that is too short or too long, a missing
  // baseUrl and fields of the wrong type.
  const std::pair<const char*, json> cases[] = {
      {"ai_save", {{"settings", "https://a.example"}}},
      {"ai_save", {{"settings", json::array()}}},
      {"ai_save", {{"settings", {{"key", "sk"}}}}},
      {"ai_save", {{"settings", {{"baseUrl", 5}}}}},
      {"ai_request", {{"payload", 7}}},
      {"ai_request", {{"payload", json::array({"u", "GET", nullptr, "extra"})}}},
      {"ai_request", {{"payload", {{"url", "u"}, {"method", 1}}}}},
  };
  for (const auto& [name, args] : cases) {
    auto reply = call(name, args);
    ASSERT_EQ(reply.kind, Reply::Kind::Error) << args.dump();
    EXPECT_NE(reply.error.find(std::string("for command `") + name + "`"), std::string::npos)
        << reply.error;
  }
  // Picked by position: entry 0 is a string in place of the settings and entry 4 a number in place
  // of the payload, so a new case should be added at the end of the table.
  EXPECT_NE(call("ai_save", cases[0].second).error.find("struct SaveSettings"), std::string::npos);
  EXPECT_NE(call("ai_request", cases[4].second).error.find("struct RequestPayload"),
            std::string::npos);
  EXPECT_NE(call("ai_save", {{"settings", {{"key", "sk"}}}}).error.find("baseUrl"),
            std::string::npos);
  // The array form of SaveSettings.
  EXPECT_EQ(call("ai_save", {{"settings", json::array({"https://a.example", "sk"})}}).json,
            status(true, "https://a.example"));
}

}  // namespace
}  // namespace quillett::ai
