/*
 * Sends a picture to the compression service and returns the compressed bytes, in two requests.
 * The upload must answer 201 with a location header; result_url checks that address against the
 * configured host, and only then is the result downloaded with the same key. compress_image drives
 * the steps in order and stops at the first failure with one short word. The helpers keep no
 * state; host, time-out, environment and client factory come from TinifyState.
 */
#include "tinify/compress_image.h"

#include <algorithm>
#include <cctype>

#include "platform/header_text.h"

#ifndef QUILLETT_COMPRESSION_HOST
#error "the build sets QUILLETT_COMPRESSION_HOST"
#endif

namespace quillett::tinify {

namespace {

using platform::Reply;

// These words are the whole error text the page gets; compress_image answers with no other detail.
constexpr char kTextInput[] = "input";
constexpr char kTextKey[] = "key";
constexpr char kTextType[] = "type";
constexpr char kTextLimit[] = "limit";
constexpr char kTextService[] = "service";
constexpr char kTextNetwork[] = "network";

// The upload's answer is a short JSON record that nothing reads.
constexpr std::size_t kUploadAnswerCap = std::size_t{64} * 1024;

// Strips spaces and tabs only, so a key header of nothing but blanks ends up empty and is refused.
std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, hence the step through unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because the size is unsigned: size - 2 would wrap for inputs shorter
  // than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // A remainder of one or two bytes is padded to four characters. "api:" becomes "YXBp" for its
  // first three bytes and "Og==" for the colon.
  if (const std::size_t left = bytes.size() - i; left > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (left == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

net::HttpHeader basic_auth(std::string_view key) {
  // Basic authentication encodes user name and password joined by a colon; here the name is fixed
  // and the key is the password.
  return {"authorization", "Basic " + base64("api:" + std::string(key))};
}

std::string origin_of(std::string_view host) {
  return "https://" + lower(host);
}

// The name must match exactly, case included, and the first match wins. The pointer refers into
// response and is valid only as long as that is.
const std::string* header_value(const net::HttpResponse& response, std::string_view name) {
  auto it = std::find_if(response.headers.begin(), response.headers.end(),
                         [&](const net::HttpHeader& header) { return header.name == name; });
  return it == response.headers.end() ? nullptr : &it->value;
}

// The failure word of a request that got no usable answer: going over a cap
// is the service's fault, everything else the connection's.
const char* failure_text(const net::HttpError& error) {
  // InvalidRequest and OriginMismatch count as the service's failure too. The last return covers a
  // value outside the listed kinds.
  switch (error.kind) {
    case net::HttpFailure::TooLarge:
    case net::HttpFailure::InvalidRequest:
    case net::HttpFailure::OriginMismatch:
      return kTextService;
    case net::HttpFailure::Timeout:
    case net::HttpFailure::Transport:
      return kTextNetwork;
  }
  return kTextNetwork;
}

// Called for an upload status other than 201, so even a 200 ends as the service word.
const char* upload_status_text(int status) {
  switch (status) {
    case 401:
      return kTextKey;
    case 415:
      return kTextType;
    case 429:
      return kTextLimit;
    default:
      return kTextService;
  }
}

std::unique_ptr<net::HttpClient> client_for(const TinifyState& state, std::size_t body_cap) {
  net::HttpClientOptions options;
  options.timeout = state.request_timeout;
  options.max_body_bytes = body_cap;
  // Redirects stay off so that the authorization header goes only to the address chosen here.
  options.follow_redirects = false;
  options.max_redirects = 0;
  options.environment = state.environment;
  // Without a factory the result is null, which compress_image checks before sending.
  return state.http ? state.http(options) : nullptr;
}

}  // namespace

std::string_view compression_host() {
  return QUILLETT_COMPRESSION_HOST;
}

net::HttpRequest shrink_request(std::string_view host, const platform::Bytes& picture,
                                std::string_view key) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = origin_of(host) + "/shrink";
  request.expected_origin = origin_of(host);
  request.headers.push_back(basic_auth(key));
  request.body = std::string(picture.begin(), picture.end());
  return request;
}

// Accepts a location only on the given host over https and rebuilds it with origin_of, so scheme
// and host come out in lower case. Anything doubtful gives nullopt.
std::optional<std::string> result_url(std::string_view location, std::string_view host) {
  if (location.empty()) return std::nullopt;
  // Spaces, control bytes and non-ASCII bytes are refused, since URL readers may treat them
  // differently. The loop variable is unsigned so that bytes from 0x80 up compare as large, not
  // negative.
  for (unsigned char c : location) {
    if (c <= 0x20 || c > 0x7E) return std::nullopt;
  }
  constexpr std::string_view kScheme = "https://";
  if (location.size() < kScheme.size() || lower(location.substr(0, kScheme.size())) != kScheme) {
    return std::nullopt;
  }
  const std::string_view rest = location.substr(kScheme.size());
  // The authority ends at the first of these characters, or at the end of the text when
  // find_first_of gives npos. A backslash counts because some URL readers take it for a slash.
  const std::size_t end = std::min(rest.find_first_of("/?#\\"), rest.size());
  std::string_view authority = rest.substr(0, end);
  // Rules out user names and ports, even an explicit 443.
  if (authority.find_first_of("@:") != std::string_view::npos) return std::nullopt;
  // Compared as a whole, so a longer name that merely begins with the host does not pass.
  if (authority.empty() || lower(authority) != lower(host)) return std::nullopt;
  const std::string_view tail = rest.substr(end);
  if (!tail.empty() && tail.front() == '\\') return std::nullopt;
  // A missing slash is put in: a tail of "?a=1" becomes "/?a=1", and an empty one becomes "/".
  return origin_of(host) + std::string(tail.empty() || tail.front() != '/' ? "/" : "") +
         std::string(tail);
}

platform::Reply compress_image(platform::App& app, const platform::InvokeBody& body,
                               const platform::Headers& headers) {
  // A picture of exactly kMaxPictureBytes is still accepted.
  if (!body.is_raw || body.bytes.empty() || body.bytes.size() > kMaxPictureBytes) {
    return Reply::of_error(kTextInput);
  }
  // Kept in a named string because key is a view into it and is used until the download.
  const std::string header = platform::header_text(headers, kKeyHeader);
  const std::string_view key = trim_blanks(header);
  if (key.empty()) return Reply::of_error(kTextKey);

  const auto& state = app.state<TinifyState>();
  // The body cap belongs to the client, so each request has its own: 65,536 bytes for the upload's
  // answer, kMaxPictureBytes for the result.
  auto uploader = client_for(state, kUploadAnswerCap);
  // A result larger than the picture still comes back: the page keeps the picture then, and
  // counts the compression as done.
  auto downloader = client_for(state, kMaxPictureBytes);
  // Both are checked before anything is sent, so no picture is uploaded that could not be fetched
  // back.
  if (!uploader || !downloader) return Reply::of_error(kTextService);

  auto uploaded = uploader->send(shrink_request(state.host, body.bytes, key));
  if (!uploaded.ok()) return Reply::of_error(failure_text(uploaded.error()));
  if (uploaded.response().status != 201) {
    return Reply::of_error(upload_status_text(uploaded.response().status));
  }
  const std::string* location = header_value(uploaded.response(), "location");
  // A missing header and a refused address end the same way.
  auto target = location ? result_url(*location, state.host) : std::nullopt;
  if (!target) return Reply::of_error(kTextService);

  net::HttpRequest download;
  download.url = *target;
  // Taken from the configured host, not from target, so it does not rest on result_url's answer.
  download.expected_origin = origin_of(state.host);
  download.headers.push_back(basic_auth(key));
  auto downloaded = downloader->send(download);
  if (!downloaded.ok()) return Reply::of_error(failure_text(downloaded.error()));
  const int status = downloaded.response().status;
  // Any 2xx will do here. A 401 is not reported as a key failure, since the upload was just
  // accepted with the same key.
  if (status < 200 || status > 299) return Reply::of_error(kTextService);
  const std::string& bytes = downloaded.response().body;
  return Reply::of_bytes(platform::Bytes(bytes.begin(), bytes.end()));
}

}  // namespace quillett::tinify
