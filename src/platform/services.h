#pragma once

#include <string>
#include <vector>

#include "platform/ipc.h"
#include "platform/result.h"

namespace quillett::platform {

// An RGBA picture, rows top first.
struct Icon {
  int width = 0;
  int height = 0;
  Bytes rgba;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual Status write_text(const std::string& text) = 0;
  // PNG bytes; offered to other programs as PNG and bitmap.
  virtual Status write_png(const Bytes& png) = 0;
  // Hands the current contents to the clipboard manager so they outlive us.
  virtual void store() = 0;
};

class Opener {
 public:
  virtual ~Opener() = default;
  virtual Status open_url(const std::string& url) = 0;
  virtual Status open_path(const std::string& path) = 0;
};

// Launch at login, registered with the argument list given at start.
class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual Status enable() = 0;
  virtual Status disable() = 0;
  virtual Result<bool> is_enabled() = 0;
};

// The operating system's credential store (one secret per service + user).
class Credentials {
 public:
  virtual ~Credentials() = default;
  virtual Result<std::string> read(const std::string& service, const std::string& user) = 0;
  virtual Status write(const std::string& service, const std::string& user,
                       const std::string& secret) = 0;
  virtual Status remove(const std::string& service, const std::string& user) = 0;
};

}  // namespace quillett::platform
