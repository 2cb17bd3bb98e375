/*
 * Finds the per-user data folder from the environment, falling back to the user database when HOME
 * is not set.
 */
#include "platform/data_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quillett::platform {

namespace {

std::filesystem::path home_folder() {
  if (const char* home = ::getenv("HOME")) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // pw_dir points into buffer, so it is turned into a path before the buffer goes away.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "/";
}

}  // namespace

std::filesystem::path data_home() {
  const char* xdg = ::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return xdg;
  return home_folder() / ".local" / "share";
}

}  // namespace quillett::platform
