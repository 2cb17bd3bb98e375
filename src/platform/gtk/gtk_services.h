#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

namespace quillett::platform::gtk {

// The CLIPBOARD selection through GtkClipboard (main thread; calls from other
// threads are carried there).
class GtkClipboardService final : public Clipboard {
 public:
  Status write_text(const std::string& text) override;
  Status write_png(const Bytes& png) override;
  void store() override;
};

// The user's default handlers through GIO.
class GioOpener final : public Opener {
 public:
  Status open_url(const std::string& url) override;
  Status open_path(const std::string& path) override;
};

// Launch at login as an XDG autostart entry named after the identifier.
class XdgAutostart final : public Autostart {
 public:
  XdgAutostart(std::string identifier, std::string display_name, std::vector<std::string> args);
  Status enable() override;
  Status disable() override;
  Result<bool> is_enabled() override;

  std::string entry_path() const;

 private:
  std::string identifier_;
  std::string display_name_;
  std::vector<std::string> args_;
};

// The Secret Service through libsecret.
class SecretServiceCredentials final : public Credentials {
 public:
  Result<std::string> read(const std::string& service, const std::string& user) override;
  Status write(const std::string& service, const std::string& user,
               const std::string& secret) override;
  Status remove(const std::string& service, const std::string& user) override;
};

// Quotes one argument for the Exec key of a desktop entry.
std::string quote_exec_argument(const std::string& arg);

}  // namespace quillett::platform::gtk
