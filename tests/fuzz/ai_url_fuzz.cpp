// The AI endpoint text read as a URL, the endpoint rule, and the stored origin file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ai/ai_keys.h"
#include "fuzz_check.h"
#include "net/web_url.h"

namespace {

using namespace quillett::ai;
using quillett::net::parse_web_url;
using quillett::net::WebUrl;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto url = parse_web_url(text);
  if (url && url->special) {
    // A serialised URL reads back as itself.
    std::string href = url->href();
    auto again = parse_web_url(href);
    FUZZ_CHECK(again && again->href() == href && again->origin() == url->origin());
    FUZZ_CHECK(!url->host.empty());
  }

  auto endpoint = check_ai_endpoint(text);
  if (endpoint) {
    const WebUrl& checked = endpoint.value();
    FUZZ_CHECK(checked.scheme == "https" ||
               (checked.scheme == "http" && is_loopback_endpoint_host(checked.host)));
    FUZZ_CHECK(!url_origin(checked).empty());
  }

  auto origin = stored_origin_of(text);
  if (origin) {
    auto back = stored_origin_of(stored_origin_text(*origin));
    FUZZ_CHECK(back && *back == *origin);
  }
  trim_unicode_space(text);
  return 0;
}
