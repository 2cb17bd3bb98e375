#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillett::platform {

using Bytes = std::vector<std::uint8_t>;

// The page's argument: a JSON value, or raw bytes when it passed an
// ArrayBuffer / Uint8Array as the whole argument.
struct InvokeBody {
  bool is_raw = false;
  nlohmann::json json;  // null when is_raw
  Bytes bytes;          // empty unless is_raw

  static InvokeBody from_json(nlohmann::json value) {
    InvokeBody body;
    body.json = std::move(value);
    return body;
  }
  static InvokeBody from_bytes(Bytes data) {
    InvokeBody body;
    body.is_raw = true;
    body.bytes = std::move(data);
    return body;
  }
};

// Request header names are lower case; values are the raw bytes as sent.
using Headers = std::map<std::string, std::string>;

// What a command answers: a JSON value, raw bytes, or an error text.
struct Reply {
  enum class Kind { Json, Bytes, Error };
  Kind kind = Kind::Json;
  nlohmann::json json;
  Bytes bytes;
  std::string error;

  static Reply of_json(nlohmann::json value) {
    Reply r;
    r.json = std::move(value);
    return r;
  }
  static Reply of_null() { return of_json(nullptr); }
  static Reply of_bytes(Bytes data) {
    Reply r;
    r.kind = Kind::Bytes;
    r.bytes = std::move(data);
    return r;
  }
  static Reply of_error(std::string message) {
    Reply r;
    r.kind = Kind::Error;
    r.error = std::move(message);
    return r;
  }
};

// Answers one pending page call. Move-only; may be used from any thread (the
// backend carries the answer to the main thread). Answering twice is a
// programming error and the second answer is dropped.
class Responder {
 public:
  using Sink = std::function<void(Reply)>;

  Responder() = default;
  explicit Responder(Sink sink) : sink_(std::make_unique<Sink>(std::move(sink))) {}
  Responder(Responder&&) noexcept = default;
  Responder& operator=(Responder&&) noexcept = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  bool valid() const { return sink_ != nullptr; }

  void respond(Reply reply) {
    if (!sink_) return;
    auto sink = std::move(sink_);
    (*sink)(std::move(reply));
  }

 private:
  std::unique_ptr<Sink> sink_;
};

class App;

struct IncomingCommand {
  std::string name;
  InvokeBody body;
  Headers headers;
  std::string window_label;
  Responder responder;
};

// Returns true when the command is the program's own (it has answered or will
// answer); false leaves the responder untouched and the shell answers with its
// not-found text.
using CommandHandler = std::function<bool(App&, IncomingCommand&)>;

}  // namespace quillett::platform
