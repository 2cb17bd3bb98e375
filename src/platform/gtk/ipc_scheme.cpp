/*
 * Turns a page's call on the ipc scheme into a command for the router, and the command's reply
 * into the scheme response. handle_ipc_request checks origin, method, token and address in that
 * order, then fills a BodyRead that read_next_chunk passes from callback to callback until the
 * stream ends or the cap is reached. finish_body decodes the bytes and gives the router a
 * responder tied to a PendingRequest, which may be answered on another thread but finishes the
 * request on the main one. Both objects hold their own reference on the request; the context is
 * only pointed to and must outlive the read.
 */
#include "platform/gtk/ipc_scheme.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/gtk/main_thread.h"
#include "platform/gtk/scheme_response.h"
#include "platform/request_body.h"

namespace quillett::platform::gtk {

namespace {

constexpr std::string_view kIpcPrefix = "ipc://localhost/";
// Bytes taken from the body stream per main-loop turn, so a large body never
// holds the loop up.
constexpr gsize kReadChunk = gsize{256} * 1024;

// The cast matters: std::tolower is undefined for negative values, which a plain char holding a
// non-ASCII byte may have.
std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A missing header and an empty one both come back as "", so callers cannot tell them apart.
std::string header(SoupMessageHeaders* headers, const char* name) {
  if (!headers) return {};
  const char* value = soup_message_headers_get_one(headers, name);
  return value ? value : "";
}

// The message is sent as a JSON string, quotes included; the page script parses it and throws the
// plain text.
SchemeResponse error_response(int status, const std::string& message) {
  SchemeResponse response;
  response.status = status;
  response.content_type = "application/json";
  response.body = nlohmann::json(message).dump();
  return response;
}

// Refusals need these headers too: without them the page's fetch fails as a network error and the
// status and message stay hidden from it.
void add_cors(SchemeResponse& response, const std::string& origin) {
  response.headers.emplace_back("Access-Control-Allow-Origin", origin);
  response.headers.emplace_back("Vary", "Origin");
}

SchemeResponse reply_response(Reply reply, const std::string& origin) {
  SchemeResponse response;
  switch (reply.kind) {
    case Reply::Kind::Json:
      response.content_type = "application/json";
      // Invalid UTF-8 in a string becomes the replacement character here; the default error
      // handler would throw instead.
      response.body = reply.json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      break;
    case Reply::Kind::Bytes:
      response.content_type = "application/octet-stream";
      response.body.assign(reply.bytes.begin(), reply.bytes.end());
      break;
    case Reply::Kind::Error:
      // This overwrites the whole response, so the CORS headers can only be added after the
      // switch.
      response = error_response(400, reply.error);
      break;
  }
  add_cors(response, origin);
  return response;
}

// One request waiting for its command's answer. A command that drops its
// responder without answering still ends the request, so the page's promise
// never hangs.
class PendingRequest {
 public:
  PendingRequest(WebKitURISchemeRequest* request, std::string origin)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), origin_(std::move(origin)) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;
  ~PendingRequest() {
    if (request_) finish(Reply::of_error("the command gave no answer"));
  }

  void answer(Reply reply) { finish(std::move(reply)); }

 private:
  void finish(Reply reply) {
    // Emptying request_ first lets one answer count: a second one, or the destructor after an
    // answer, finds null and does nothing.
    WebKitURISchemeRequest* request = std::exchange(request_, nullptr);
    if (!request) return;
    // Built where the command answered: a task's reply of megabytes is copied on its worker.
    auto done = [request, response = reply_response(std::move(reply), origin_)]() mutable {
      finish_scheme_request(request, std::move(response));
      g_object_unref(request);
    };
    // The closure owns the response and the request reference and uses nothing of this object, so
    // it may still run on the main loop after the PendingRequest is destroyed.
    if (is_main_thread()) {
      done();
    } else {
      post_to_main(std::move(done));
    }
  }

  WebKitURISchemeRequest* request_;
  std::string origin_;
};

// A request whose body is being read from WebKit's stream, chunk by chunk.
struct BodyRead {
  WebKitURISchemeRequest* request = nullptr;
  const IpcSchemeContext* context = nullptr;
  IncomingCommand command;
  std::string content_type;
  GInputStream* stream = nullptr;
  Bytes body;
  std::size_t cap = 0;  // stop once this many bytes are in
  bool failed = false;

  BodyRead() = default;
  BodyRead(const BodyRead&) = delete;
  BodyRead& operator=(const BodyRead&) = delete;
  ~BodyRead() {
    if (stream) g_object_unref(stream);
    if (request) g_object_unref(request);
  }
};

void refuse(WebKitURISchemeRequest* request, const IpcSchemeContext& context, int status,
            const std::string& message) {
  auto response = error_response(status, message);
  add_cors(response, context.origin);
  finish_scheme_request(request, std::move(response));
}

// Decodes the body and hands the command to the router.
void finish_body(std::unique_ptr<BodyRead> read) {
  // These references point into *read, which stays alive until this function returns.
  const IpcSchemeContext& context = *read->context;
  WebKitURISchemeRequest* request = read->request;
  IncomingCommand& command = read->command;
  if (read->failed) return refuse(request, context, 400, "unreadable request body");
  // The cap is one more than the limit, so reaching it means the body was too large. With a limit
  // of 10 the cap is 11: a body of 10 bytes is whole, and one of 11 or more is cut.
  const bool cut = read->body.size() >= read->cap;
  auto decoded = decode_request_body(read->content_type, std::move(read->body), cut);
  if (!decoded) return refuse(request, context, 400, decoded.error());
  command.body = std::move(decoded).value();

  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  command.window_label = view && context.label_of ? context.label_of(view) : "";
  // Shared, because copies of the responder must lead to the same request; when the last holder
  // lets go unanswered, the destructor sends the error. It takes its own reference on the request
  // before read gives up the other.
  auto pending = std::make_shared<PendingRequest>(request, context.origin);
  command.responder = Responder([pending](Reply reply) { pending->answer(std::move(reply)); });
  context.router->route(*context.app, std::move(command));
}

void read_next_chunk(std::unique_ptr<BodyRead> read) {
  // Taken out before the call, because read.release() is one of its arguments and could be
  // evaluated before a read->stream beside it, leaving a null pointer to follow.
  GInputStream* stream = read->stream;
  // Never zero, since reading ends once the body reaches the cap. With the default limit, 1024
  // full chunks give 268435456 bytes and the next request asks for the single byte left.
  const gsize want =
      static_cast<gsize>(std::min<std::size_t>(kReadChunk, read->cap - read->body.size()));
  g_input_stream_read_bytes_async(
      stream, want, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the ownership released when the read was started, so each way out of the
        // callback frees the BodyRead or passes it on.
        std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
        GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
        if (!chunk) {
          read->failed = true;
          return finish_body(std::move(read));
        }
        gsize size = 0;
        const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
        if (size > 0) read->body.insert(read->body.end(), bytes, bytes + size);
        g_bytes_unref(chunk);
        // Zero bytes mean the end of the stream. A short chunk does not, so reading goes on after
        // one.
        if (size == 0 || read->body.size() >= read->cap) return finish_body(std::move(read));
        read_next_chunk(std::move(read));
      },
      read.release());
}

}  // namespace

void handle_ipc_request(WebKitURISchemeRequest* request, const IpcSchemeContext& context) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  std::string origin = header(headers, "Origin");
  const char* method_text = webkit_uri_scheme_request_get_http_method(request);
  std::string method = method_text ? method_text : "";

  // Nothing but our own pages may call the shell.
  if (origin != context.origin) {
    // Sent without CORS headers, so a page of a foreign origin cannot read even this answer.
    finish_scheme_request(request, error_response(403, "origin not allowed"));
    return;
  }

  // Must come before the token check: the browser sends a preflight by itself, with the names of
  // the custom headers but not their values.
  if (method == "OPTIONS") {
    SchemeResponse response;
    response.status = 204;
    add_cors(response, context.origin);
    response.headers.emplace_back("Access-Control-Allow-Methods", "POST");
    // Echoed as asked, because the page API lets callers add headers of their own that no fixed
    // list here would cover.
    std::string asked = header(headers, "Access-Control-Request-Headers");
    if (!asked.empty()) response.headers.emplace_back("Access-Control-Allow-Headers", asked);
    response.headers.emplace_back("Access-Control-Max-Age", "600");
    finish_scheme_request(request, std::move(response));
    return;
  }

  if (method != "POST") {
    auto response = error_response(405, "method not allowed");
    add_cors(response, context.origin);
    finish_scheme_request(request, std::move(response));
    return;
  }

  // The empty check keeps an unset token from matching a request without the header, as header()
  // gives "" for that.
  if (context.bridge_token.empty() ||
      header(headers, "X-Quillett-Bridge") != context.bridge_token) {
    auto response = error_response(400, "requests to the shell go through the page API");
    add_cors(response, context.origin);
    finish_scheme_request(request, std::move(response));
    return;
  }

  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::string_view target = uri ? uri : "";
  if (!target.starts_with(kIpcPrefix)) {
    auto response = error_response(400, "unknown IPC address");
    add_cors(response, context.origin);
    finish_scheme_request(request, std::move(response));
    return;
  }
  std::string encoded(target.substr(kIpcPrefix.size()));
  // The query is cut before unescaping, so an escaped question mark stays part of the name. For
  // example, "plugin%3Aevent%7Clisten?x" is cut at the question mark and then becomes
  // "plugin:event|listen".
  if (auto query = encoded.find_first_of("?#"); query != std::string::npos) encoded.resize(query);
  // Gives null for a broken escape such as "%zz" and for an escaped NUL.
  g_autofree char* decoded = g_uri_unescape_string(encoded.c_str(), nullptr);
  if (!decoded) {
    auto response = error_response(400, "malformed command name");
    add_cors(response, context.origin);
    finish_scheme_request(request, std::move(response));
    return;
  }

  IncomingCommand command;
  command.name = decoded;
  if (headers) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      // Names are stored in lower case, so lookups must use it too; when a name repeats, the later
      // value wins.
      command.headers[lower(name)] = value;
    }
  }

  // Asked while command still holds its name, which moves into the BodyRead below.
  std::size_t limit =
      context.body_limit_of ? context.body_limit_of(command.name) : kDefaultIpcBodyLimit;
  auto read = std::make_unique<BodyRead>();
  read->request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  read->context = &context;
  read->command = std::move(command);
  read->content_type = lower(header(headers, "Content-Type"));
  // Adding one to SIZE_MAX would wrap to 0, and a cap of 0 would make even an empty body count as
  // cut.
  read->cap = limit == SIZE_MAX ? limit : limit + 1;
  read->stream = webkit_uri_scheme_request_get_http_body(request);
  // No stream is treated as an empty body. The cap is at least 1, so it does not count as cut.
  if (!read->stream) {
    finish_body(std::move(read));
    return;
  }
  read_next_chunk(std::move(read));
}

}  // namespace quillett::platform::gtk
