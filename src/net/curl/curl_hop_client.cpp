// The guarded fetch's requests on libcurl: one handle per hop, pinned to the
// approved addresses, no proxy, no redirects, no decoding, nothing logged.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

#include "net/http_backend.h"
#include "net/response_head.h"

namespace quillett::net {

namespace {

// The comma expression runs the process-wide setup before curl_url() makes the handle, so a user
// of this struct cannot get the order wrong. The handle may be null, which callers must test;
// cleanup accepts null. Never copy one: two owners would free the same handle.
struct UrlHandle {
  CURLU* handle = (init_http_backend(), curl_url());
  ~UrlHandle() { curl_url_cleanup(handle); }
};

struct EasyHandle {
  CURL* handle = (init_http_backend(), curl_easy_init());
  ~EasyHandle() { curl_easy_cleanup(handle); }
};

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool append(const std::string& line) {
    // curl_slist_append returns null on failure and leaves the old list as it was. Assigning the
    // result straight to list would lose the old head and leak it.
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) return false;
    list = next;
    return true;
  }
};

// A part that is absent and a part that cannot be read both come back as nothing. libcurl
// allocates the text, so it is copied and given back with curl_free.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<Url> url_of(CURLU* handle) {
  Url url;
  auto text = part(handle, CURLUPART_URL);
  auto scheme = part(handle, CURLUPART_SCHEME);
  if (!text || !scheme) return std::nullopt;
  url.text = *text;
  url.scheme = lower(*scheme);
  std::string host = lower(part(handle, CURLUPART_HOST).value_or(""));
  // An IPv6 literal stands in brackets in a URL. They come off here because the host is later
  // given to IpAddress::parse and the policy without them; build_target puts them back.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  url.host = host;
  url.has_credentials =
      part(handle, CURLUPART_USER).has_value() || part(handle, CURLUPART_PASSWORD).has_value();
  if (auto port = part(handle, CURLUPART_PORT)) {
    url.explicit_port = true;
    int value = 0;
    for (char c : *port) {
      // Testing value before the next digit is added keeps it at 655359 or less, so the int cannot
      // overflow. "99999" gets through the loop and becomes port 0 below, while the sixth digit of
      // "999999" finds 99999 and ends the parse.
      if (c < '0' || c > '9' || value > 65535) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    // Port 0 marks a number outside 1 to 65535; guarded_fetch refuses it under either port rule.
    url.port = value > 0 && value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
  } else {
    // Without CURLU_DEFAULT_PORT, libcurl reports a port only when the URL spells one out, so this
    // branch means none was written.
    url.port = default_port(url.scheme);
  }
  url.path = part(handle, CURLUPART_PATH).value_or("/");
  url.query = part(handle, CURLUPART_QUERY).value_or("");
  return url;
}

// The length is tested along with the family before the cast, so a full sockaddr of that type is
// there to read. The IPv4 branch sets no family and relies on the default of IpAddress. Ports are
// turned from network to host order for comparison with Url::port.
std::optional<Endpoint> endpoint_of(const curl_sockaddr& address) {
  Endpoint endpoint;
  if (address.family == AF_INET && address.addrlen >= sizeof(sockaddr_in)) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address.addr);
    std::memcpy(endpoint.address.bytes.data(), &in->sin_addr, 4);
    endpoint.port = ntohs(in->sin_port);
    return endpoint;
  }
  if (address.family == AF_INET6 && address.addrlen >= sizeof(sockaddr_in6)) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address.addr);
    endpoint.address.family = IpAddress::Family::V6;
    std::memcpy(endpoint.address.bytes.data(), &in6->sin6_addr, 16);
    endpoint.port = ntohs(in6->sin6_port);
    return endpoint;
  }
  return std::nullopt;
}

// Rewrites the socket address curl is about to connect to. The address field
// lives in storage large enough for any socket address.
void rewrite(curl_sockaddr& address, const Endpoint& endpoint) {
  // Family and length change along with the bytes, since a hook may answer an IPv4 endpoint with
  // an IPv6 one. The socket must therefore be created after this call, from the new family.
  if (endpoint.address.family == IpAddress::Family::V4) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(endpoint.port);
    std::memcpy(&in.sin_addr, endpoint.address.bytes.data(), 4);
    address.family = AF_INET;
    address.addrlen = sizeof in;
    std::memcpy(&address.addr, &in, sizeof in);
  } else {
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(endpoint.port);
    std::memcpy(&in6.sin6_addr, endpoint.address.bytes.data(), 16);
    address.family = AF_INET6;
    address.addrlen = sizeof in6;
    std::memcpy(&address.addr, &in6, sizeof in6);
  }
}

// What send shares with the callbacks during one request. It lives on send's stack and borrows the
// request and the hook, so it must not outlast that call. The flags record why a callback stopped
// the transfer, because libcurl's own result cannot tell these cases apart.
struct Transfer {
  const HopRequest* request = nullptr;
  const ConnectHook* hook = nullptr;
  ResponseHead head;
  CappedBody body{0};
  bool too_large = false;
  bool stopped_after_head = false;  // a non-2xx head: its body is not read
};

bool is_success(int status) {
  return status >= 200 && status <= 299;
}

// The callbacks run inside libcurl: nothing may throw out of them.
curl_socket_t open_approved_socket(Transfer& transfer, curlsocktype purpose,
                                   curl_sockaddr* address) {
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
  auto endpoint = endpoint_of(*address);
  // This test holds whatever list libcurl took the address from. It also covers a literal host,
  // for which send adds no resolve entry. Returning CURL_SOCKET_BAD makes the attempt at this
  // address fail.
  if (!endpoint || endpoint->port != transfer.request->url.port) return CURL_SOCKET_BAD;
  const auto& approved = transfer.request->addresses;
  if (std::find(approved.begin(), approved.end(), endpoint->address) == approved.end())
    return CURL_SOCKET_BAD;
  // The hook runs after the approval test and is given the approved endpoint. Its answer is not
  // tested against the approved list; it is written into the address that libcurl connects to once
  // this callback returns.
  if (*transfer.hook) {
    auto target = (*transfer.hook)(*endpoint);
    if (!target) return CURL_SOCKET_BAD;
    rewrite(*address, *target);
  }
  return socket(address->family, address->socktype, address->protocol);
}

curl_socket_t open_socket(void* data, curlsocktype purpose, curl_sockaddr* address) {
  try {
    return open_approved_socket(*static_cast<Transfer*>(data), purpose, address);
  } catch (...) {
    return CURL_SOCKET_BAD;
  }
}

// libcurl calls this for each header line, the closing blank line included. Returning anything but
// the length aborts the transfer, which is how the head ends a request early.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  bool head_ended = false;
  try {
    head_ended = transfer.head.feed(std::string_view(data, length));
  } catch (...) {
    return 0;
  }
  if (!head_ended) return length;
  // Aborting here makes curl_easy_perform report an error even though the head is complete. The
  // flag lets send treat that as a finished response, so a redirect still delivers its status and
  // location.
  if (!is_success(transfer.head.status())) {
    transfer.stopped_after_head = true;
    return 0;
  }
  if (!declared_length_fits(transfer.head.declared_length(), transfer.body.cap)) {
    transfer.too_large = true;
    return 0;
  }
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  // Bytes outside a complete 2xx head are acknowledged and dropped, so they neither count against
  // the cap nor abort the transfer.
  if (!transfer.head.complete() || !is_success(transfer.head.status())) return length;
  std::span<const std::uint8_t> chunk(reinterpret_cast<const std::uint8_t*>(data), length);
  try {
    // A body over the cap sets the flag and is reported as TooLarge. An exception, such as a
    // failed allocation, leaves the flag unset and ends as a transport failure.
    if (!read_body_capped(transfer.body, chunk)) {
      transfer.too_large = true;
      return 0;
    }
  } catch (...) {
    return 0;
  }
  return length;
}

// Builds a CURLOPT_RESOLVE entry, keeping the order of the addresses. Host h on port 443 with IPv4
// address a and IPv6 address b gives "h:443:a,[b]"; the brackets keep the colons of b apart from
// the entry's own.
std::string resolve_entry(const Url& url, const std::vector<IpAddress>& addresses) {
  std::string entry = url.host + ":" + std::to_string(url.port) + ":";
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i) entry += ",";
    const auto& address = addresses[i];
    entry += address.family == IpAddress::Family::V6 ? "[" + address.to_string() + "]"
                                                     : address.to_string();
  }
  return entry;
}

std::string joined(const std::vector<std::string>& schemes) {
  std::string text;
  for (const auto& scheme : schemes) text += (text.empty() ? "" : ",") + scheme;
  return text;
}

class CurlHopClient final : public HopClient {
 public:
  explicit CurlHopClient(HopClientOptions options) : options_(std::move(options)) {}

  std::optional<Url> parse_url(std::string_view text) const override {
    UrlHandle url;
    if (!url.handle) return std::nullopt;
    // A string_view need not end in a null byte, which libcurl's C interface requires.
    std::string copy(text);
    if (curl_url_set(url.handle, CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return std::nullopt;
    return url_of(url.handle);
  }

  std::optional<Url> resolve_url(const Url& base, std::string_view reference) const override {
    UrlHandle url;
    if (!url.handle) return std::nullopt;
    std::string copy(reference);
    // The base must be set first: libcurl resolves a relative URL against what the handle already
    // holds. With base path /a/b, the reference "c" gives /a/c, while an absolute reference
    // replaces the base.
    if (curl_url_set(url.handle, CURLUPART_URL, base.text.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.handle, CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK)
      return std::nullopt;
    return url_of(url.handle);
  }

  HopOutcome send(const HopRequest& request) const override {
    HopOutcome outcome;
    // Transport is the answer for each early return below, up to the point where the request runs.
    outcome.failure = FetchFailure::Kind::Transport;
    EasyHandle easy;
    UrlHandle target;
    if (!easy.handle || !target.handle || !build_target(target.handle, request.url)) return outcome;

    Transfer transfer;
    transfer.request = &request;
    transfer.hook = &options_.connect_hook;
    transfer.body = CappedBody(request.body_cap);

    HeaderList resolve;
    HeaderList headers;
    CURL* e = easy.handle;
    // A literal host needs no lookup, so there is nothing to pin by name; open_approved_socket
    // still compares its address with the approved ones.
    bool literal = IpAddress::parse(request.url.host).has_value();
    if (!literal && !resolve.append(resolve_entry(request.url, request.addresses))) return outcome;
    if (!request.accept.empty() && !headers.append("accept: " + std::string(request.accept)))
      return outcome;
    std::string protocols = joined(request.schemes);

    // The chain stops at the first option libcurl rejects, and nothing is sent unless the whole
    // set was accepted. libcurl keeps pointers to the URL handle, the lists and the transfer, so
    // these locals must live until the request ends; option strings are copied.
    bool set = curl_easy_setopt(e, CURLOPT_CURLU, target.handle) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols.c_str()) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_PROXY, "") == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                                static_cast<long>(request.timeout.count())) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, open_socket) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &transfer) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    if (set && resolve.list) set = curl_easy_setopt(e, CURLOPT_RESOLVE, resolve.list) == CURLE_OK;
    if (set && headers.list)
      set = curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.list) == CURLE_OK;
    if (set && !options_.ca_file.empty())
      set = curl_easy_setopt(e, CURLOPT_CAINFO, options_.ca_file.c_str()) == CURLE_OK;
    if (!set) return outcome;

    CURLcode code = curl_easy_perform(e);
    // This comes before the test of code, since an abort by a callback would otherwise read as a
    // transport failure. For a 302, on_header returns 0, code is an error, stopped_after_head is
    // set, and the response is built below.
    if (transfer.too_large) {
      outcome.failure = FetchFailure::Kind::TooLarge;
      return outcome;
    }
    if (code != CURLE_OK && !transfer.stopped_after_head) {
      outcome.failure = code == CURLE_OPERATION_TIMEDOUT ? FetchFailure::Kind::Timeout
                                                         : FetchFailure::Kind::Transport;
      return outcome;
    }
    HopResponse response;
    response.status = transfer.head.status();
    response.location_present = transfer.head.location_present();
    response.location = transfer.head.location();
    if (is_success(response.status)) response.body = std::move(transfer.body.bytes);
    outcome.response = std::move(response);
    return outcome;
  }

 private:
  // The URL is put together from the checked parts rather than from url.text, so the request goes
  // to the host and port that were judged. User name and password are not carried over.
  static bool build_target(CURLU* handle, const Url& url) {
    std::string host = IpAddress::parse(url.host) && url.host.find(':') != std::string::npos
                           ? "[" + url.host + "]"
                           : url.host;
    if (curl_url_set(handle, CURLUPART_SCHEME, url.scheme.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle, CURLUPART_PATH, url.path.c_str(), 0) != CURLUE_OK)
      return false;
    if (url.explicit_port) {
      std::string port = std::to_string(url.port);
      if (curl_url_set(handle, CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK) return false;
    }
    if (!url.query.empty() &&
        curl_url_set(handle, CURLUPART_QUERY, url.query.c_str(), 0) != CURLUE_OK)
      return false;
    return true;
  }

  HopClientOptions options_;
};

}  // namespace

void init_http_backend() {
  static std::once_flag once;
  // Callers that arrive during the first call wait until it has finished, so none of them makes a
  // handle during the setup.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::unique_ptr<HopClient> make_hop_client(HopClientOptions options) {
  return std::make_unique<CurlHopClient>(std::move(options));
}

}  // namespace quillett::net
