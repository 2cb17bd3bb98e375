// The default HTTP client on libcurl. Redirects are followed here rather than
// by libcurl, so every hop is checked for its scheme, gets the proxy its own
// scheme and host call for, and loses the authorization header on a change
// of origin whatever the libcurl version does.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "net/http_backend.h"
#include "net/http_client.h"
#include "net/proxy_env.h"

namespace quillett::net {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string out = value;
  curl_free(value);
  return out;
}

// A URL as libcurl reads it: the handle that is sent, and its origin.
struct ParsedUrl {
  // Owns the parsed form that perform hands to libcurl, so the URL that was checked is the URL
  // that is sent.
  CurlUrlHandle handle;
  std::string scheme;
  std::string host;
  // Scheme, host and any port other than the scheme's default, in lower case; two URLs share an
  // origin when these strings are equal.
  std::string origin;
  std::string text;
};

std::optional<ParsedUrl> read_parsed(CurlUrlHandle handle) {
  auto scheme = url_part(handle.get(), CURLUPART_SCHEME);
  auto host = url_part(handle.get(), CURLUPART_HOST);
  // The flag makes libcurl fill in the scheme's port when the URL has none, so a missing port does
  // not fail the parse.
  auto port = url_part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  auto text = url_part(handle.get(), CURLUPART_URL);
  if (!scheme || !host || !port || !text) return std::nullopt;
  ParsedUrl parsed;
  parsed.scheme = lower(*scheme);
  parsed.host = lower(*host);
  parsed.origin = parsed.scheme + "://" + parsed.host;
  // Leaving out the default port gives one spelling for each origin: https with ":443" equals
  // https without a port, while http with ":443" keeps it.
  const bool default_port =
      (parsed.scheme == "https" && *port == "443") || (parsed.scheme == "http" && *port == "80");
  if (!default_port) parsed.origin += ":" + *port;
  parsed.text = *text;
  parsed.handle = std::move(handle);
  return parsed;
}

std::optional<ParsedUrl> parse_absolute(const std::string& text) {
  init_http_backend();
  CurlUrlHandle handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  return read_parsed(std::move(handle));
}

// `location` resolved against the URL it came from.
std::optional<ParsedUrl> resolve_location(const ParsedUrl& base, const std::string& location) {
  // Works on a copy because send still needs the base afterwards to compare origins. Setting a
  // relative URL on a handle that holds one resolves it.
  CurlUrlHandle handle(curl_url_dup(base.handle.get()));
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  return read_parsed(std::move(handle));
}

bool web_scheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https";
}

// The state of one hop, filled by the callbacks. send makes a fresh one each time, so the body of
// a redirect does not count against the next hop's cap.
struct Exchange {
  std::size_t cap = 0;
  bool too_large = false;
  std::string body;
  std::vector<HttpHeader> headers;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  // Tested before the append, so the stored body stays within the cap. With a cap of 10 and 8
  // bytes held, a chunk of 2 fits and a chunk of 3 aborts.
  if (exchange->body.size() + length > exchange->cap) {
    exchange->too_large = true;
    return 0;  // aborts the transfer
  }
  exchange->body.append(data, length);
  return length;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // A proxy's answer to CONNECT passes through here too, and its headers are dropped in the same
  // way once the server's status line arrives.
  if (line.starts_with("HTTP/")) {
    exchange->headers.clear();  // a new response (after 1xx) starts
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // The name ends at the first colon, so "Location: /a:b" gives "location" and "/a:b". Names are
    // stored in lower case because send looks for "location" by exact comparison.
    exchange->headers.push_back({lower(std::string(line.substr(0, colon))), std::string(value)});
  }
  return length;
}

bool valid_header_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    // As a signed char, a byte from 0x80 up would be negative; the cast makes the range test
    // refuse it as non-ASCII. Spaces and control bytes fail as well, and a colon would end the
    // name early.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && c != ':';
  });
}

bool has_header(const HttpRequest& request, std::string_view name) {
  // The comparison is exact, so request headers need lower-case names to be found.
  return std::any_of(request.headers.begin(), request.headers.end(),
                     [&](const HttpHeader& header) { return header.name == name; });
}

HttpError failure(HttpFailure kind, std::string message) {
  return {kind, std::move(message)};
}

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(HttpClientOptions options) : options_(std::move(options)) {}

  HttpResult send(const HttpRequest& request) override {
    // perform joins names and values into raw header lines, so a line break in a value would start
    // another header. This test has to come before any request.
    for (const HttpHeader& header : request.headers) {
      if (!valid_header_name(header.name) || !valid_header_value(header.value)) {
        return failure(HttpFailure::InvalidRequest, "invalid header value");
      }
    }
    // One deadline covers the redirects too: with a timeout of 10 seconds and a first hop that
    // takes 4, the second gets 6.
    const auto deadline = Clock::now() + options_.timeout;
    auto parsed = parse_absolute(request.url);
    if (!parsed || !web_scheme(parsed->scheme)) {
      return failure(HttpFailure::InvalidRequest, "unsupported URL");
    }
    // Applies to the first URL, before anything is sent. The expected origin must be spelled as
    // read_parsed spells it: lower case, without a default port.
    if (!request.expected_origin.empty() && parsed->origin != request.expected_origin) {
      return failure(HttpFailure::OriginMismatch, "the URL's origin is not the expected one");
    }
    HttpRequest current = request;
    for (int hop = 0;; ++hop) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // Less than a millisecond rounds down to 0, which libcurl would take as no time limit, so it
      // must end here.
      if (left.count() <= 0) return failure(HttpFailure::Timeout, "timed out");
      Exchange exchange;
      long status = 0;
      if (auto error = perform(current, *parsed, left, exchange, status)) return *error;

      HttpResponse response{static_cast<int>(status), std::move(exchange.headers),
                            std::move(exchange.body)};
      const auto location =
          std::find_if(response.headers.begin(), response.headers.end(),
                       [](const HttpHeader& header) { return header.name == "location"; });
      // A redirect status without a location is handed to the caller as an ordinary response, as
      // are error statuses such as 500.
      if (!options_.follow_redirects || !is_redirect_status(response.status) ||
          location == response.headers.end()) {
        return response;
      }
      // With max_redirects at 2, hops 0 and 1 may redirect and a redirect from hop 2 fails, so at
      // most three requests are sent.
      if (hop >= options_.max_redirects)
        return failure(HttpFailure::Transport, "too many redirects");
      auto target = resolve_location(*parsed, location->value);
      if (!target || !web_scheme(target->scheme)) {
        return failure(HttpFailure::Transport, "redirect to an unsupported URL");
      }
      // Origins are compared with the previous hop, so this must run before parsed is replaced.
      // Since each request is built from the last one, an authorization header dropped on the way
      // to another origin does not return if a later hop leads back.
      current = redirected_request(current, response.status, target->text,
                                   target->origin == parsed->origin);
      parsed = std::move(target);
    }
  }

 private:
  std::optional<HttpError> perform(const HttpRequest& request, const ParsedUrl& url,
                                   std::chrono::milliseconds left, Exchange& exchange,
                                   long& status) {
    init_http_backend();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return failure(HttpFailure::Transport, "cannot start an HTTP client");
    CURL* handle = easy.get();
    exchange.cap = options_.max_body_bytes;

    curl_slist* raw_headers = nullptr;
    const auto add = [&](const std::string& line) {
      if (curl_slist* grown = curl_slist_append(raw_headers, line.c_str())) raw_headers = grown;
    };
    for (const HttpHeader& header : request.headers) {
      // libcurl reads "name:" as an order to leave the header out; "name;" is its form for sending
      // one with an empty value.
      add(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    // Stops libcurl from adding its own Expect header to larger posts and then waiting for the
    // server's go-ahead before sending the body.
    add("Expect:");
    const bool post = request.method == "POST";
    // Otherwise libcurl would label the post as form data, which the caller did not say.
    if (post && !has_header(request, "content-type")) add("Content-Type:");
    std::unique_ptr<curl_slist, SlistDeleter> headers(raw_headers);
    curl_slist* raw_connect_to = nullptr;
    for (const std::string& entry : options_.connect_to) {
      if (curl_slist* grown = curl_slist_append(raw_connect_to, entry.c_str()))
        raw_connect_to = grown;
    }
    std::unique_ptr<curl_slist, SlistDeleter> connect_to(raw_connect_to);

    const std::string proxy = proxy_for(options_.environment, url.scheme, url.host);
    curl_easy_setopt(handle, CURLOPT_CURLU, url.handle.get());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // Lets libcurl refuse a declared length over the limit before the body arrives. A response
    // that declares none is caught by the count in on_body.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options_.max_body_bytes));
    if (connect_to) curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to.get());
    if (!options_.ca_file.empty())
      curl_easy_setopt(handle, CURLOPT_CAINFO, options_.ca_file.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    // libcurl keeps the pointer given as CURLOPT_POSTFIELDS without copying, so this string must
    // live until the request ends. The explicit size lets a body contain zero bytes.
    const std::string body = request.body.value_or("");
    if (post) {
      curl_easy_setopt(handle, CURLOPT_POST, 1L);
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    } else {
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OPERATION_TIMEDOUT) return failure(HttpFailure::Timeout, "timed out");
    // An abort by on_body reaches this point as a general write error, so the flag has to be read
    // before the catch-all below.
    if (exchange.too_large || code == CURLE_FILESIZE_EXCEEDED) {
      return failure(HttpFailure::TooLarge, "the response is too large");
    }
    if (code != CURLE_OK) return failure(HttpFailure::Transport, curl_easy_strerror(code));
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return std::nullopt;
  }

  HttpClientOptions options_;
};

}  // namespace

std::unique_ptr<HttpClient> make_default_http_client(const HttpClientOptions& options) {
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace quillett::net
