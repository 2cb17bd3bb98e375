#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/services.h"

namespace quillett::platform {

// The running executable's real path, read from /proc/self/exe.
Result<std::filesystem::path> running_executable();

// One argument of a desktop entry's Exec key, quoted by the Exec rules (only
// when it needs quoting) with "%" doubled; before the key file's own escaping.
std::string quote_exec_argument(std::string_view argument);

// Launch at login through an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop (~/.config when unset).
class XdgAutostart : public Autostart {
 public:
  struct Options {
    std::string identifier;         // names the file and the theme icon
    std::string name;               // the entry's Name
    std::vector<std::string> args;  // passed after the executable, e.g. {"--hidden"}
    std::function<Result<std::filesystem::path>()> executable = running_executable;
  };

  explicit XdgAutostart(Options options) : options_(std::move(options)) {}

  Status enable() override;
  Status disable() override;
  // On when the entry exists and is neither hidden nor switched off by the desktop.
  Result<bool> is_enabled() override;

  Result<std::filesystem::path> entry_path() const;
  // The entry's text; refused when the executable path or an argument holds a
  // control character or is not UTF-8, which the entry cannot carry.
  Result<std::string> entry_text() const;

 private:
  Options options_;
};

}  // namespace quillett::platform
