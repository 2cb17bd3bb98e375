#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.h"
#include "platform/tray.h"

namespace quillett::platform::fake {

// Tray icon whose host, clicks and menu choices the test controls.
class FakeTray : public Tray {
 public:
  explicit FakeTray(TrayConfig config) : config_(std::move(config)) {}

  bool host_available() const override;
  Status set_tooltip(const std::string& text) override;

  const TrayConfig& config() const { return config_; }
  std::string tooltip() const;
  // Sets the host state and reports it as the real tray does.
  void set_host_available(bool available);
  // Delivers an icon event / a menu choice as the main loop would.
  void click(TrayIconEvent::Button button = TrayIconEvent::Button::Left,
             TrayIconEvent::Kind kind = TrayIconEvent::Kind::Click);
  void choose(const std::string& item_id);

 private:
  TrayConfig config_;
  mutable std::mutex mutex_;
  bool host_available_ = true;
  std::optional<std::string> tooltip_;
};

class FakeClipboard : public Clipboard {
 public:
  Status write_text(const std::string& text) override;
  Status write_png(const Bytes& png) override;
  void store() override;

  std::vector<std::string> texts() const;
  std::vector<Bytes> pngs() const;
  int store_count() const;
  // Every write fails with `error` (empty: writes succeed again).
  void fail_writes(std::string error);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
  std::vector<Bytes> pngs_;
  int stores_ = 0;
  std::string failure_;
};

class FakeOpener : public Opener {
 public:
  Status open_url(const std::string& url) override;
  Status open_path(const std::string& path) override;

  std::vector<std::string> urls() const;
  std::vector<std::string> paths() const;
  void fail(std::string error);  // empty: opening succeeds again

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> urls_;
  std::vector<std::string> paths_;
  std::string failure_;
};

class FakeAutostart : public Autostart {
 public:
  Status enable() override;
  Status disable() override;
  Result<bool> is_enabled() override;

  void set_enabled(bool enabled);
  // Empty texts: the operation succeeds again.
  void fail_enable(std::string error);
  void fail_disable(std::string error);
  void fail_read(std::string error);

 private:
  mutable std::mutex mutex_;
  bool enabled_ = false;
  std::string enable_error_;
  std::string disable_error_;
  std::string read_error_;
};

class FakeCredentials : public Credentials {
 public:
  Result<std::string> read(const std::string& service, const std::string& user) override;
  Status write(const std::string& service, const std::string& user,
               const std::string& secret) override;
  Status remove(const std::string& service, const std::string& user) override;

  std::map<std::pair<std::string, std::string>, std::string> entries() const;
  void fail(std::string error);  // every operation; empty: they succeed again

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
  std::string failure_;
};

}  // namespace quillett::platform::fake
