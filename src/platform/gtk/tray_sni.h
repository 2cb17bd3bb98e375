#pragma once

#include <gio/gio.h>

#include <memory>

#include "platform/result.h"
#include "platform/tray.h"

namespace quillett::platform::gtk {

// Object paths of the item and its menu on the session bus.
inline constexpr const char* kSniItemPath = "/StatusNotifierItem";
inline constexpr const char* kSniMenuPath = "/MenuBar";

// The tray icon as a StatusNotifierItem with a com.canonical.dbusmenu menu,
// registered under the connection's unique name with
// org.kde.StatusNotifierWatcher whenever a watcher is (or later becomes)
// present. Activate is a left click, SecondaryActivate a middle click and
// ContextMenu a right click; handlers run in the thread-default main context
// of the caller (the main thread). One tray per connection.
//
// Without a session bus (nullptr) the tray exists but is never shown, and
// host_available() stays false. Fails when the objects cannot be exported.
Result<std::unique_ptr<Tray>> create_sni_tray(GDBusConnection* session_bus, TrayConfig config);

}  // namespace quillett::platform::gtk
