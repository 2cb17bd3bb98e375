// A company-library fetch: the first line is the URL the user typed, each
// further line one hop's answer (its first byte picks the status, the rest is
// the location, or the body of a 2xx). URLs are parsed and resolved by the
// real backend's parser; host lookups and answers are scripted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "net/http_backend.h"
#include "net/ip_address.h"
#include "net/utf8.h"
#include "shared_library/shared_library.h"

namespace {

using namespace quillett;
using net::FetchFailure;
using net::IpAddress;

// Negative entries stand for a hop that got no answer.
constexpr int kTransport = -1, kTimeout = -2, kOverCap = -3;
// Indexed by an answer's first byte modulo the 17 entries, so changing the order or the number of
// entries changes what existing inputs mean.
constexpr int kStatuses[] = {200, 204, 301, 302, 303, 307,        308,      300,     304,
                             399, 404, 500, 199, 100, kTransport, kTimeout, kOverCap};

bool visible_or_tab(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

// Stands in for the network during one fetch: URL work goes to the real parser, while send checks
// each request and then plays back the next scripted line. The hop count starts at zero, so each
// input needs a new object.
class ScriptedHops final : public net::HopClient {
 public:
  explicit ScriptedHops(std::vector<std::string_view> answers)
      : parser_(net::make_hop_client()), answers_(std::move(answers)) {}

  std::optional<net::Url> parse_url(std::string_view text) const override {
    return parser_->parse_url(text);
  }
  std::optional<net::Url> resolve_url(const net::Url& base,
                                      std::string_view reference) const override {
    return parser_->resolve_url(base, reference);
  }

  net::HopOutcome send(const net::HopRequest& request) const override {
    // Every hop the fetch makes has passed the library's rules.
    const net::Url& url = request.url;
    FUZZ_CHECK(url.scheme == "https" || url.scheme == "http");
    FUZZ_CHECK(!url.has_credentials && !url.host.empty() && url.port != 0);
    FUZZ_CHECK(!request.addresses.empty());
    for (const IpAddress& address : request.addresses)
      FUZZ_CHECK(!net::library_address_blocked(address));
    // A host written as an IP address must be contacted at exactly that address, with no lookup
    // result in its place.
    if (auto literal = IpAddress::parse(url.host))
      FUZZ_CHECK(request.addresses == std::vector<IpAddress>{*literal});
    // hops_ is still the number of earlier requests here, so the first request sees 0 and
    // kMaxRedirects + 1 requests are allowed in total.
    FUZZ_CHECK(hops_ <= shared_library::kMaxRedirects);

    net::HopOutcome outcome;
    const std::string_view answer = hops_ < answers_.size() ? answers_[hops_] : std::string_view{};
    ++hops_;
    // For example, the line "5/next" starts with byte 53, and 53 % 17 = 2 picks 301 with location
    // "/next". An empty line, or a hop past the last line, counts as no answer.
    const int status =
        answer.empty() ? kTransport
                       : kStatuses[static_cast<unsigned char>(answer[0]) % std::size(kStatuses)];
    const std::string_view rest = answer.empty() ? answer : answer.substr(1);
    if (status == kTimeout) outcome.failure = FetchFailure::Kind::Timeout;
    if (status == kOverCap) outcome.failure = FetchFailure::Kind::TooLarge;
    // A failed hop returns without a response; kTransport sets no failure kind and leaves the
    // outcome's default.
    if (status < 0) return outcome;

    net::HopResponse response;
    response.status = status;
    if (status >= 200 && status <= 299) {
      response.body.assign(rest.begin(), rest.end());
      // Kept so that the fuzz target can compare the fetched text with the bytes that were really
      // sent.
      last_body_ = response.body;
    } else if (!rest.empty()) {
      // The header reader hands on a location only in tabs and visible ASCII.
      response.location_present = true;
      // With other bytes in it the location is reported as present but has no value, a case the
      // fetch must tell apart from a missing header.
      if (visible_or_tab(rest)) response.location = std::string(rest);
    }
    outcome.response = std::move(response);
    return outcome;
  }

  const std::optional<net::Bytes>& last_body() const { return last_body_; }

 private:
  std::unique_ptr<net::HopClient> parser_;
  std::vector<std::string_view> answers_;
  // send is const in the interface, so the progress through the script has to be mutable.
  mutable std::size_t hops_ = 0;
  mutable std::optional<net::Bytes> last_body_;
};

// Scripted lookup: some names give no address, a loopback, a private one, a mix of public and
// loopback, or an IPv4 address mapped into IPv6. Any other name gets one ordinary address, so that
// typical input can reach send.
std::vector<IpAddress> lookup(const std::string& host, std::uint16_t, std::chrono::milliseconds) {
  auto v4 = [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return IpAddress::v4(a, b, c, d);
  };
  if (host == "none.example") return {};
  if (host == "loop.example") return {v4(127, 0, 0, 1)};
  if (host == "lan.example") return {v4(10, 0, 0, 8)};
  if (host == "mixed.example") return {v4(203, 0, 113, 5), *IpAddress::parse("::1")};
  if (host == "mapped.example") return {*IpAddress::parse("::ffff:169.254.169.254")};
  return {v4(203, 0, 113, 7)};
}

// True for one of the fixed messages, or for the status message with exactly three digits between
// its head and tail, such as 404.
bool known_error(const std::string& text) {
  using namespace shared_library;
  for (const char* known : {kBadUrl, kCredentials, kUnreachable, kTimedOut, kTooLarge}) {
    if (text == known) return true;
  }
  const std::string head = "公司话术库地址打不开（", tail = "）";
  if (!text.starts_with(head) || !text.ends_with(tail)) return false;
  // The head ends in an opening bracket and the tail is a closing one, so the two cannot overlap
  // and the length cannot wrap below zero.
  const std::string code = text.substr(head.size(), text.size() - head.size() - tail.size());
  return code.size() == 3 && code.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  net::init_http_backend();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = input.find('\n', start)) != std::string_view::npos; start = end + 1)
    lines.push_back(input.substr(start, end - start));
  // The text after the last newline is pushed even when empty, so there is a first line to take as
  // the URL even for empty input.
  lines.push_back(input.substr(start));
  const std::string_view typed = lines.front();
  lines.erase(lines.begin());

  ScriptedHops hops(lines);
  auto checked = shared_library::check_library_url(hops, typed);
  if (auto* url = std::get_if<net::Url>(&checked)) {
    FUZZ_CHECK(url->scheme == "https" || url->scheme == "http");
    FUZZ_CHECK(!url->host.empty() && !url->has_credentials);
  } else {
    FUZZ_CHECK(known_error(std::get<std::string>(checked)));
  }

  auto fetched = shared_library::fetch_shared_library(net::FetchServices{hops, lookup}, typed);
  if (!fetched.ok) {
    FUZZ_CHECK(known_error(fetched.text));
    return 0;
  }
  // A fetch may succeed only for a URL that the separate check also accepted.
  FUZZ_CHECK(std::holds_alternative<net::Url>(checked));
  // The result is the body of the last 2xx answer, decoded leniently: invalid UTF-8 is replaced
  // and does not make the fetch fail.
  FUZZ_CHECK(hops.last_body() &&
             fetched.text == net::decode_utf8_lossy(net::as_text(*hops.last_body())));
  return 0;
}
