#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillett::net {

struct HttpHeader {
  std::string name;  // lower case
  std::string value;
};

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  // Absolute http or https URL in its serialised form.
  std::string url;
  std::vector<HttpHeader> headers;
  // Sent with a POST (an empty body when absent).
  std::optional<std::string> body;
  // When set, the URL must have this origin as the client's own parser reads
  // it, or nothing is sent: two parsers that disagree on a host must not let
  // a request out to a host nobody checked.
  std::string expected_origin;
};

struct HttpResponse {
  int status = 0;
  std::vector<HttpHeader> headers;  // of the final response, names lower case
  std::string body;
};

enum class HttpFailure {
  Timeout,         // the exchange outlived its time-out
  TooLarge,        // the body went over the cap
  InvalidRequest,  // a header value or the URL could not be sent as it is
  OriginMismatch,  // the URL's origin is not the expected one
  Transport,       // connection, TLS, protocol, redirects
};

struct HttpError {
  HttpFailure kind = HttpFailure::Transport;
  std::string message;
};

class HttpResult {
 public:
  // Implicit on purpose: a client returns its response or its error as it is.
  // NOLINTNEXTLINE(google-explicit-constructor)
  HttpResult(HttpResponse response) : response_(std::move(response)) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  HttpResult(HttpError error) : error_(std::move(error)) {}

  bool ok() const { return response_.has_value(); }
  const HttpResponse& response() const { return *response_; }
  HttpResponse& response() { return *response_; }
  const HttpError& error() const { return error_; }

 private:
  std::optional<HttpResponse> response_;
  HttpError error_;
};

// Reads one environment variable; nothing when it is unset.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
Environment process_environment();

struct HttpClientOptions {
  // Covers the whole exchange: every redirect hop and reading the body.
  std::chrono::milliseconds timeout{30000};
  std::size_t max_body_bytes = std::size_t{16} * 1024 * 1024;
  int max_redirects = 10;
  // Off: a redirect comes back as the response itself.
  bool follow_redirects = true;
  // Where the proxies come from; empty: every connection is direct.
  Environment environment;
  // Trust only this CA bundle; empty: the system's.
  std::string ca_file;
  // libcurl connect-to entries "host:port:to-host:to-port" (tests reach their
  // loopback server under a public name with them).
  std::vector<std::string> connect_to;
};

// One client per call: it keeps no connections or cookies between sends.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResult send(const HttpRequest& request) = 0;
};

using HttpClientFactory = std::function<std::unique_ptr<HttpClient>(const HttpClientOptions&)>;

// The default client on libcurl: http and https only, redirects followed up
// to the limit with the authorization header dropped on a change of origin,
// proxies from the environment, no user agent.
std::unique_ptr<HttpClient> make_default_http_client(const HttpClientOptions& options);

// A header value that carries no byte below 0x20 except tab, and no 0x7F.
bool valid_header_value(std::string_view value);

// The request to send after a redirect with `status` to `target`: 303, and
// 301/302 after a POST, become a GET without body or content type (as
// browsers do); authorization goes only to the same origin.
HttpRequest redirected_request(const HttpRequest& previous, int status, std::string target,
                               bool same_origin);
bool is_redirect_status(int status);

}  // namespace quillett::net
