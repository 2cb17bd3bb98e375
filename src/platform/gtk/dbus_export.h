#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/result.h"

namespace quillett::platform::gtk {

// One D-Bus interface as a table of its members, from which the introspection
// data is made: the tray's item and its menu export their objects this way.
struct DbusArg {
  const char* name;
  const char* type;
};

struct DbusMethod {
  const char* name;
  std::vector<DbusArg> in;
  std::vector<DbusArg> out;
};

struct DbusSignal {
  const char* name;
  std::vector<DbusArg> args;
};

// A read-only property: its name and type.
using DbusProperty = DbusArg;

struct DbusInterface {
  const char* name;
  std::vector<DbusMethod> methods;
  std::vector<DbusSignal> signals;
  std::vector<DbusProperty> properties;
};

// The interface's introspection XML (a <node> holding it).
std::string introspection_xml(const DbusInterface& interface);

// Registers `vtable` with `data` for `interface` at `path`. The registration
// id (for g_dbus_connection_unregister_object), or the error prefixed with
// `what` ("tray icon", "tray menu").
Result<guint> export_dbus_object(GDBusConnection* bus, const char* path,
                                 const DbusInterface& interface, const GDBusInterfaceVTable& vtable,
                                 gpointer data, const char* what);

}  // namespace quillett::platform::gtk
