/*
 * Turns the running executable's modification time into a UTC text; a step that fails gives an
 * empty text instead of an error.
 */
#include "update/build_time.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace quillett::update {

std::string format_build_time(std::int64_t seconds) {
  if (seconds < 0) return {};
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (!gmtime_r(&time, &parts)) return {};
  char text[40];
  int length =
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", parts.tm_year + 1900,
                    parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  // snprintf returns the length without the terminator, so 40 or more means a cut text. 0 seconds
  // gives 1970-01-01T00:00:00.000Z, 24 characters.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return {};
  return std::string(text, static_cast<std::size_t>(length));
}

std::string executable_build_time() {
  struct stat info {};
  if (::stat("/proc/self/exe", &info) != 0) return {};
  return format_build_time(static_cast<std::int64_t>(info.st_mtim.tv_sec));
}

}  // namespace quillett::update
