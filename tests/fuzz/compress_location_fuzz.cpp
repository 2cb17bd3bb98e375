// The upload's `location` turned into the URL the result is downloaded from:
// the first byte picks the service host, the rest is the header value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "net/http_backend.h"
#include "tinify/compress_image.h"

namespace {

using quillett::net::HopClient;
using quillett::tinify::result_url;

constexpr std::string_view kHosts[] = {"api.tinify.com", "Tinify.TEST", "127.0.0.1"};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

const HopClient& url_parser() {
  static const auto client = quillett::net::make_hop_client();
  return *client;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quillett::net::init_http_backend();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view host = kHosts[data[0] % std::size(kHosts)];
  const std::string_view location(reinterpret_cast<const char*>(data + 1), size - 1);
  auto url = result_url(location, host);
  if (!url) return 0;

  const std::string origin = "https://" + lower(host);
  FUZZ_CHECK(url->starts_with(origin + "/"));
  for (unsigned char c : *url) FUZZ_CHECK(c > 0x20 && c < 0x7F);
  // Accepting its own result again gives the same URL.
  FUZZ_CHECK(result_url(*url, host) == url);
  // The downloader's parser must see the service's origin and nothing else.
  auto parsed = url_parser().parse_url(*url);
  if (parsed) {
    FUZZ_CHECK(parsed->scheme == "https");
    FUZZ_CHECK(parsed->host == lower(host));
    FUZZ_CHECK(parsed->port == 443 && !parsed->has_credentials);
  }
  return 0;
}
