// The update feed's body as the server sends it, read by the real check with
// a client that answers 200 with those bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "update/update_check.h"
#include "update/version.h"

namespace {

using nlohmann::json;
using namespace quillett;

constexpr const char* kOwnVersion = "1.2.3";
constexpr const char* kFeedUrl = "https://updates.example.com/feed.json";
constexpr const char* kEarlierPage = "https://earlier.example.com/";

// Stands in for the network: it answers each request with the fuzzed bytes as a 200, after
// checking that the request went to the address given by the environment lookup.
class FeedClient final : public net::HttpClient {
 public:
  explicit FeedClient(std::string body) : body_(std::move(body)) {}
  net::HttpResult send(const net::HttpRequest& request) override {
    FUZZ_CHECK(request.url == kFeedUrl);
    return net::HttpResponse{200, {{"content-type", "application/json"}}, body_};
  }

 private:
  std::string body_;
};

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9 and counts as
// one.
std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // FeedClient does not apply the body cap it is given, so larger inputs are left out here.
  if (size > update::kFeedCap) return 0;
  const std::string body(reinterpret_cast<const char*>(data), size);
  update::UpdateNetwork network;
  network.environment = [](const std::string& name) -> std::optional<std::string> {
    if (name == update::kUpdateUrlVariable) return kFeedUrl;
    return std::nullopt;
  };
  network.make_client = [&](const net::HttpClientOptions& options) {
    FUZZ_CHECK(options.max_body_bytes == update::kFeedCap);
    return std::make_unique<FeedClient>(body);
  };
  update::SharedText download_url;
  // A known page set beforehand shows whether a check that offers no update has touched the shared
  // text.
  download_url.set(kEarlierPage);

  const json reply = update::check_update(network, kOwnVersion, download_url);
  // The reply goes to the page as JSON text: it must serialise as strict UTF-8.
  (void)reply.dump();
  FUZZ_CHECK(reply.is_object() && reply.contains("status"));
  const std::string status = reply["status"].get<std::string>();
  if (status != "available") {
    FUZZ_CHECK(status == "error" || status == "current");
    // Without an update the reply holds the status and no other member.
    FUZZ_CHECK(reply.size() == 1);
    FUZZ_CHECK(download_url.get() == kEarlierPage);
    return 0;
  }

  auto theirs = update::parse_version(reply["version"].get<std::string>());
  // The comparison is strict, so a feed that offers 1.2.3 itself must not be reported as
  // available.
  FUZZ_CHECK(theirs && *theirs > *update::parse_version(kOwnVersion));
  FUZZ_CHECK(reply["notes"].is_array() && reply["notes"].size() <= 5);
  for (const json& note : reply["notes"]) {
    FUZZ_CHECK(note.is_string());
    const std::string& text = note.get_ref<const std::string&>();
    FUZZ_CHECK(!text.empty() && characters(text) <= 80);
  }
  // The download page is handed to the desktop's opener as a serialised URL.
  const std::string page = download_url.get();
  FUZZ_CHECK(page.starts_with("https://") && page.size() > 8 && page[8] != '/');
  for (unsigned char c : page) FUZZ_CHECK(c > 0x20 && c < 0x7F);
  return 0;
}
