#pragma once

#include <string>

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

// The Secret Service through libsecret.
class SecretServiceCredentials final : public Credentials {
 public:
  Result<std::string> read(const std::string& service, const std::string& user) override;
  Status write(const std::string& service, const std::string& user,
               const std::string& secret) override;
  Status remove(const std::string& service, const std::string& user) override;
};

}  // namespace quillett::platform::gtk
