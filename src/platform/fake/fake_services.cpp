/*
 * Keeps tray, clipboard, opener, autostart and credential services in memory, so a test can see
 * what was asked of them and decide how they answer. Calls from the program fill lists, flags or a
 * map, and the test reads these back as copies taken under the object's mutex. In the four
 * services other than the tray, a non-empty error text makes the matching operations fail before
 * they touch the stored data. The tray instead passes host changes, clicks and menu choices
 * straight to the callbacks in its config, on the calling thread.
 */
#include "platform/fake/fake_services.h"

namespace quillett::platform::fake {

bool FakeTray::host_available() const {
  std::lock_guard lock(mutex_);
  return host_available_;
}

Status FakeTray::set_tooltip(const std::string& text) {
  std::lock_guard lock(mutex_);
  tooltip_ = text;
  return Status::ok();
}

std::string FakeTray::tooltip() const {
  std::lock_guard lock(mutex_);
  // The configured text counts until the first set_tooltip(); after that even an empty text wins,
  // because the optional then holds a value.
  return tooltip_.value_or(config_.tooltip);
}

void FakeTray::set_host_available(bool available) {
  {
    // The lock ends with this block, before the callback runs. std::mutex is not recursive, so a
    // handler calling host_available() or tooltip() must not find it held by its own thread.
    std::lock_guard lock(mutex_);
    host_available_ = available;
  }
  if (config_.on_host_change) config_.on_host_change(available);
}

void FakeTray::click(TrayIconEvent::Button button, TrayIconEvent::Kind kind) {
  if (config_.on_icon) config_.on_icon(TrayIconEvent{kind, button});
}

void FakeTray::choose(const std::string& item_id) {
  if (config_.on_menu) config_.on_menu(item_id);
}

Status FakeClipboard::write_text(const std::string& text) {
  std::lock_guard lock(mutex_);
  // Checked before the push, so texts() lists successful writes only.
  if (!failure_.empty()) return Status::failure(failure_);
  texts_.push_back(text);
  return Status::ok();
}

Status FakeClipboard::write_png(const Bytes& png) {
  std::lock_guard lock(mutex_);
  if (!failure_.empty()) return Status::failure(failure_);
  pngs_.push_back(png);
  return Status::ok();
}

void FakeClipboard::store() {
  std::lock_guard lock(mutex_);
  // Counted even while fail_writes() is in force, since a store reports no status.
  ++stores_;
}

std::vector<std::string> FakeClipboard::texts() const {
  std::lock_guard lock(mutex_);
  return texts_;
}

std::vector<Bytes> FakeClipboard::pngs() const {
  std::lock_guard lock(mutex_);
  return pngs_;
}

int FakeClipboard::store_count() const {
  std::lock_guard lock(mutex_);
  return stores_;
}

void FakeClipboard::fail_writes(std::string error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

Status FakeOpener::open_url(const std::string& url) {
  std::lock_guard lock(mutex_);
  // One error text covers both URLs and paths.
  if (!failure_.empty()) return Status::failure(failure_);
  urls_.push_back(url);
  return Status::ok();
}

Status FakeOpener::open_path(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (!failure_.empty()) return Status::failure(failure_);
  paths_.push_back(path);
  return Status::ok();
}

std::vector<std::string> FakeOpener::urls() const {
  std::lock_guard lock(mutex_);
  return urls_;
}

std::vector<std::string> FakeOpener::paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

void FakeOpener::fail(std::string error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

Status FakeAutostart::enable() {
  std::lock_guard lock(mutex_);
  // Enabling, disabling and reading have separate error texts, so one can fail while the others
  // work. A failed enable leaves enabled_ as it was.
  if (!enable_error_.empty()) return Status::failure(enable_error_);
  enabled_ = true;
  return Status::ok();
}

Status FakeAutostart::disable() {
  std::lock_guard lock(mutex_);
  if (!disable_error_.empty()) return Status::failure(disable_error_);
  enabled_ = false;
  return Status::ok();
}

Result<bool> FakeAutostart::is_enabled() {
  std::lock_guard lock(mutex_);
  if (!read_error_.empty()) return Result<bool>::failure(read_error_);
  return enabled_;
}

void FakeAutostart::set_enabled(bool enabled) {
  std::lock_guard lock(mutex_);
  // Ignores the error texts, so the state can change even while enable() and disable() are set to
  // fail.
  enabled_ = enabled;
}

void FakeAutostart::fail_enable(std::string error) {
  std::lock_guard lock(mutex_);
  enable_error_ = std::move(error);
}

void FakeAutostart::fail_disable(std::string error) {
  std::lock_guard lock(mutex_);
  disable_error_ = std::move(error);
}

void FakeAutostart::fail_read(std::string error) {
  std::lock_guard lock(mutex_);
  read_error_ = std::move(error);
}

Result<std::string> FakeCredentials::read(const std::string& service, const std::string& user) {
  std::lock_guard lock(mutex_);
  if (!failure_.empty()) return Result<std::string>::failure(failure_);
  auto it = entries_.find({service, user});
  // A missing entry is also a failure; only its text tells it from one set by fail().
  if (it == entries_.end()) return Result<std::string>::failure("no such credential");
  return it->second;
}

Status FakeCredentials::write(const std::string& service, const std::string& user,
                              const std::string& secret) {
  std::lock_guard lock(mutex_);
  if (!failure_.empty()) return Status::failure(failure_);
  entries_[{service, user}] = secret;
  return Status::ok();
}

Status FakeCredentials::remove(const std::string& service, const std::string& user) {
  std::lock_guard lock(mutex_);
  if (!failure_.empty()) return Status::failure(failure_);
  // Erasing an absent pair does nothing, so removing an unknown credential still succeeds.
  entries_.erase({service, user});
  return Status::ok();
}

std::map<std::pair<std::string, std::string>, std::string> FakeCredentials::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void FakeCredentials::fail(std::string error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

}  // namespace quillett::platform::fake
