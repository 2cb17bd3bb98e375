// The loopback server itself, as clients other than the guarded fetch use it.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

#include "https_fixture.h"

namespace quillett::net {
namespace {

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

class LoopbackHarnessTest : public testing::LoopbackHttpsTest {};

TEST_F(LoopbackHarnessTest, ServesDirectClientsAndRecordsWhatTheySent) {
  server().set_routes({{"127.0.0.1/shrink", {{"status", 201}, {"body", "made"}}}});
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  std::string url = server().base_url() + "/shrink";
  std::string ca = server().ca_file();
  std::string answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "pixels");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);

  ASSERT_EQ(code, CURLE_OK);
  EXPECT_EQ(status, 201);
  EXPECT_EQ(answer, "made");
  auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["path"], "/shrink");
  EXPECT_EQ(requests[0]["bodyBase64"], "cGl4ZWxz");
}

}  // namespace
}  // namespace quillett::net
