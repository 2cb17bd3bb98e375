#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "net/guarded_fetch.h"

namespace quillett::shared_library {

inline constexpr int kMaxRedirects = 5;
inline constexpr std::chrono::milliseconds kRequestTimeout{15'000};
inline constexpr std::size_t kBodyCap = 5'242'880;

inline constexpr const char* kBadUrl = "地址不对，要以 https:// 开头";
inline constexpr const char* kCredentials = "地址里不要带账号密码";
inline constexpr const char* kUnreachable = "无法连接到公司话术库地址";
inline constexpr const char* kTimedOut = "连接公司话术库超时";
inline constexpr const char* kTooLarge = "公司话术库文件太大";

// The library URL (trimmed) if it may be fetched, else the text telling why not.
std::variant<net::Url, std::string> check_library_url(const net::HopClient& client,
                                                      std::string_view text);

// The user's text for a failed fetch.
std::string library_fetch_error(const net::FetchFailure& failure);

// What every hop of a library fetch must satisfy.
net::FetchPolicy library_policy(std::chrono::milliseconds timeout = kRequestTimeout);

struct LibraryText {
  bool ok = false;
  std::string text;  // the body as UTF-8, or the error text
};

// The library file at url: its body, or the error text.
LibraryText fetch_shared_library(const net::FetchServices& services, std::string_view url,
                                 std::chrono::milliseconds timeout = kRequestTimeout);

}  // namespace quillett::shared_library
