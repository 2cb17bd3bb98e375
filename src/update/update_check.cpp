/*
 * Fetches a release feed, compares its version with the program's own and reports the outcome as a
 * small JSON object. The feed's address comes from the environment; the answer is decoded, parsed
 * and checked step by step, and the first step that fails decides the status. The download page
 * goes into the shared text only after all those checks pass. open_update reads that text later
 * and opens nothing while it is empty.
 */
#include "update/update_check.h"

#include "net/utf8.h"
#include "net/web_url.h"
#include "platform/json_nesting.h"
#include "update/version.h"

namespace quillett::update {

namespace {

using nlohmann::json;

constexpr std::chrono::milliseconds kTimeout{10'000};
constexpr int kMaxRedirects = 10;
// A note that is not text shows as its JSON; writing out JSON recurses, so a
// note nested deeper than this is left out.
constexpr std::size_t kMaxNoteNesting = 64;

json status(const char* value) {
  return json{{"status", value}};
}

// A missing or non-text field reads as empty. For the version that means parse_version finds
// nothing and the check ends as "error".
std::string text_field(const json& document, const char* name) {
  if (!document.is_object()) return {};
  auto it = document.find(name);
  return it != document.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

std::vector<std::string> notes_of(const json& document) {
  std::vector<std::string> notes;
  if (!document.is_object()) return notes;
  auto it = document.find("notes");
  if (it == document.end()) return notes;
  if (it->is_array()) {
    for (const auto& note : *it) {
      if (note.is_string()) {
        // Taken as it is, because dump would put quotes around a text.
        notes.push_back(note.get<std::string>());
      } else if (!platform::nesting_exceeds(note, kMaxNoteNesting)) {
        notes.push_back(note.dump());
      }
    }
  } else if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      notes.push_back(text.substr(start, end - start));
    }
    // The rest after the last line feed, or the whole text when there is none. "a\n" gives "a" and
    // an empty note, which take_release_notes drops later.
    notes.push_back(text.substr(start));
  }
  return notes;
}

std::optional<net::WebUrl> web_url(const std::string& text, bool https_only) {
  auto url = net::parse_web_url(text);
  if (!url) return std::nullopt;
  if (url->scheme != "https" && (https_only || url->scheme != "http")) return std::nullopt;
  if (url->host.empty()) return std::nullopt;
  return url;
}

json check(const UpdateNetwork& network, const std::string& own_version, SharedText& download_url) {
  auto feed = network.environment ? network.environment(kUpdateUrlVariable) : std::nullopt;
  // An address that decoding would alter counts as not set, just like a missing or empty one.
  if (!feed || feed->empty() || net::decode_utf8_lossy(*feed) != *feed) return status("disabled");
  auto feed_url = web_url(*feed, false);
  if (!feed_url || !network.make_client) return status("error");

  net::HttpClientOptions options;
  options.timeout = kTimeout;
  options.max_body_bytes = kFeedCap;
  options.max_redirects = kMaxRedirects;
  options.environment = network.environment;
  auto client = network.make_client(options);
  if (!client) return status("error");
  net::HttpRequest request;
  request.url = feed_url->href();
  request.headers.push_back({"cache-control", "no-store"});
  auto result = client->send(request);
  if (!result.ok()) return status("error");
  const auto& response = result.response();
  if (response.status < 200 || response.status > 299) return status("error");

  // The false turns exceptions off: malformed JSON comes back as a discarded value, tested next.
  json document = json::parse(net::decode_utf8_lossy(response.body), nullptr, false);
  if (document.is_discarded()) return status("error");
  std::string feed_version = text_field(document, "version");
  auto theirs = parse_version(feed_version);
  auto ours = parse_version(own_version);
  if (!theirs || !ours) return status("error");
  // Parts compare as numbers, so 1.10.0 is newer than 1.9.0. An equal or older feed version leaves
  // an earlier download link in place.
  if (*theirs <= *ours) return status("current");

  auto page = web_url(text_field(document, "url"), true);
  if (!page) return status("error");
  json notes = take_release_notes(notes_of(document));
  // Stored only now, so a page address that is not https never replaces the link.
  download_url.set(page->href());
  return json{{"status", "available"}, {"version", version_text(feed_version)}, {"notes", notes}};
}

}  // namespace

json check_update(const UpdateNetwork& network, const std::string& own_version,
                  SharedText& download_url) {
  try {
    return check(network, own_version, download_url);
  } catch (...) {
    return status("error");
  }
}

platform::Reply open_update(const SharedText& download_url, platform::Opener& opener) {
  // get returns a copy, so the lock is already released while the opener works.
  std::string url = download_url.get();
  if (url.empty()) return platform::Reply::of_json(false);
  if (auto opened = opener.open_url(url); !opened) return platform::Reply::of_error(opened.error());
  return platform::Reply::of_json(true);
}

}  // namespace quillett::update
