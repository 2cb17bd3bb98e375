/*
 * Turns launch at login on and off by writing, removing and reading one desktop entry below the
 * user's configuration folder. Enabling works out the path, builds the whole text and only then
 * touches the disk, so a name or argument that cannot be written leaves an existing entry as it
 * was. The state is not cached: each query reads the file again and so sees changes made by other
 * programs.
 */
#include "platform/xdg_autostart.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/bounded_read.h"

namespace quillett::platform {

namespace {

// A desktop entry is a few lines; anything far larger is not ours.
constexpr std::size_t kAutostartEntryLimit = std::size_t{64} * 1024;

// A word containing one of these must be quoted. "%" is missing on purpose, since it is doubled
// whether or not the word has quotes.
constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";

bool has_control_character(std::string_view text) {
  // The unsigned type matters: with a signed char, the bytes of non-ASCII UTF-8 would be negative
  // and count as control characters.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool is_utf8(const std::string& text) {
  try {
    // The JSON writer refuses text that is not well-formed UTF-8.
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// The key file's escaping of a string value (applied after the Exec quoting).
std::string escape_value(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so config_home moves on to its next source.
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;  // relative values are to be ignored
  return path;
}

Result<std::filesystem::path> config_home() {
  if (auto dir = absolute_env("XDG_CONFIG_HOME")) return *dir;
  if (auto home = absolute_env("HOME")) return *home / ".config";
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir) / ".config";
  }
  return Result<std::filesystem::path>::failure("no home folder");
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old entry or the complete new one. Being in the same folder keeps the rename within
// one file system.
Status write_atomically(const std::filesystem::path& path, const std::string& text) {
  std::string temp = path.string() + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Status::failure(std::strerror(errno));
  // mkostemp creates the file readable by its owner alone; fchmod sets the final mode without
  // regard to the umask.
  bool ok = ::fchmod(fd, 0644) == 0;
  std::string_view rest = text;
  while (ok && !rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(written));
  }
  ok = ok && ::fsync(fd) == 0;
  // close() may overwrite errno, so the error of a failed write or sync is kept first.
  const int saved_errno = errno;
  // close() stands on the left of the && so that the descriptor is closed even after an earlier
  // failure.
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return Status::ok();
  const std::string error = std::strerror(ok ? errno : saved_errno);
  ::unlink(temp.c_str());
  return Status::failure(error);
}

// The value of `key` in the [Desktop Entry] group, or empty.
std::string entry_value(const std::string& text, std::string_view key) {
  std::istringstream in(text);
  std::string line;
  bool in_entry_group = false;
  // Each match overwrites this, so the last line with the key wins, also when the group appears
  // more than once.
  std::string value;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      in_entry_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry_group) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string name = line.substr(0, equals);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // The whole name is compared, so a localised key such as "Name[de]" does not match "Name".
    if (name != key) continue;
    value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  }
  return value;
}

}  // namespace

Result<std::filesystem::path> running_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Result<std::filesystem::path>::failure(ec.message());
  return path;
}

std::string quote_exec_argument(std::string_view argument) {
  const bool needs_quotes =
      argument.empty() || argument.find_first_of(kReservedInExec) != std::string_view::npos;
  std::string out;
  if (needs_quotes) out += '"';
  for (char c : argument) {
    // In Exec a single "%" starts a field code, so "50%" has to be written as 50%%.
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (needs_quotes) out += '"';
  return out;
}

Result<std::filesystem::path> XdgAutostart::entry_path() const {
  auto home = config_home();
  if (!home) return home;
  return home.value() / "autostart" / (options_.identifier + ".desktop");
}

Result<std::string> XdgAutostart::entry_text() const {
  auto executable = options_.executable();
  if (!executable) return Result<std::string>::failure(executable.error());
  // The executable must stay the first word, because TryExec is taken from the front of this list.
  std::vector<std::string> command{executable.value().string()};
  command.insert(command.end(), options_.args.begin(), options_.args.end());

  const auto writable = [](const std::string& text) {
    return !has_control_character(text) && is_utf8(text);
  };
  std::string exec;
  for (const auto& word : command) {
    if (!writable(word)) {
      return Result<std::string>::failure(
          "the program's path cannot be written into an autostart entry");
    }
    if (!exec.empty()) exec += ' ';
    // Two layers of escaping follow each other: the argument a$b becomes "a\$b" here, and
    // escape_value then doubles the backslash to give "a\\$b" in the file. Swapping them would
    // leave the second layer's quoting unescaped for the key file.
    exec += quote_exec_argument(word);
  }
  if (!writable(options_.name)) return Result<std::string>::failure("unusable entry name");

  // TryExec lets session starters skip the entry quietly once the program is gone;
  // the icon is the installed theme icon, named after the identifier.
  return "[Desktop Entry]\nType=Application\nName=" + escape_value(options_.name) +
         "\nIcon=" + escape_value(options_.identifier) +
         "\nTryExec=" + escape_value(command.front()) + "\nExec=" + escape_value(exec) +
         "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

Status XdgAutostart::enable() {
  auto path = entry_path();
  if (!path) return Status::failure(path.error());
  auto text = entry_text();
  if (!text) return Status::failure(text.error());
  // Folders we create are ours alone, whatever the process umask.
  const auto folder = path.value().parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder.parent_path(), ec);
  if (ec) return Status::failure(ec.message());
  // An existing folder is accepted and keeps its mode. If the name belongs to something other than
  // a folder, this step passes too and creating the temporary file fails instead.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return Status::failure(std::strerror(errno));
  return write_atomically(path.value(), text.value());
}

Status XdgAutostart::disable() {
  auto path = entry_path();
  if (!path) return Status::failure(path.error());
  // A missing entry already is the wanted result, so disabling twice succeeds.
  if (::unlink(path.value().c_str()) != 0 && errno != ENOENT) {
    return Status::failure(std::strerror(errno));
  }
  return Status::ok();
}

Result<bool> XdgAutostart::is_enabled() {
  auto path = entry_path();
  if (!path) return Result<bool>::failure(path.error());
  std::error_code ec;
  const auto status = std::filesystem::status(path.value(), ec);
  // This test comes before the one on ec because ec can be set for a missing file too. Links are
  // followed, so a dangling one also counts as switched off.
  if (status.type() == std::filesystem::file_type::not_found) return false;
  if (ec) return Result<bool>::failure(ec.message());
  // The autostart folder is shared with the desktop and the user's own tools,
  // which may link entries in, so a link is read through.
  const auto read = read_bounded_text(path.value(), kAutostartEntryLimit, Links::Follow);
  if (!read) return Result<bool>::failure("cannot read the autostart entry");
  const std::string& content = read.value();
  // An absent key yields an empty value, so an entry with neither key counts as enabled; only the
  // exact spellings "true" and "false" switch it off.
  if (entry_value(content, "Hidden") == "true") return false;
  if (entry_value(content, "X-GNOME-Autostart-enabled") == "false") return false;
  return true;
}

}  // namespace quillett::platform
