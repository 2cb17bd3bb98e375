/*
 * Turns a table describing a D-Bus interface into introspection XML and registers an object from
 * it. export_dbus_object() has GLib parse the text made by introspection_xml(), so the table is
 * the single source for what is registered.
 */
#include "platform/gtk/dbus_export.h"

#include <string>

namespace quillett::platform::gtk {
namespace {

// Appends one element per argument, such as <arg name="id" type="i" direction="in"/>. A null
// direction leaves that attribute out, as for signals. Names and types are inserted unescaped, so
// they must not contain XML special characters.
void append_args(std::string& xml, const std::vector<DbusArg>& args, const char* direction) {
  for (const DbusArg& arg : args) {
    xml += "<arg name=\"";
    xml += arg.name;
    xml += "\" type=\"";
    xml += arg.type;
    if (direction != nullptr) {
      xml += "\" direction=\"";
      xml += direction;
    }
    xml += "\"/>";
  }
}

}  // namespace

std::string introspection_xml(const DbusInterface& interface) {
  std::string xml = "<node><interface name=\"";
  xml += interface.name;
  xml += "\">";
  for (const DbusMethod& method : interface.methods) {
    xml += "<method name=\"";
    xml += method.name;
    xml += "\">";
    append_args(xml, method.in, "in");
    append_args(xml, method.out, "out");
    xml += "</method>";
  }
  for (const DbusSignal& signal : interface.signals) {
    xml += "<signal name=\"";
    xml += signal.name;
    xml += "\">";
    append_args(xml, signal.args, nullptr);
    xml += "</signal>";
  }
  for (const DbusProperty& property : interface.properties) {
    xml += "<property name=\"";
    xml += property.name;
    xml += "\" type=\"";
    xml += property.type;
    xml += "\" access=\"read\"/>";
  }
  xml += "</interface></node>";
  return xml;
}

Result<guint> export_dbus_object(GDBusConnection* bus, const char* path,
                                 const DbusInterface& interface, const GDBusInterfaceVTable& vtable,
                                 gpointer data, const char* what) {
  GError* error = nullptr;
  guint registration = 0;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection_xml(interface).c_str(), &error);
  if (node != nullptr) {
    // No free function is passed for the data, so the caller must keep it alive while the object
    // is registered.
    registration = g_dbus_connection_register_object(
        bus, path, g_dbus_node_info_lookup_interface(node, interface.name), &vtable, data, nullptr,
        &error);
    // The registration holds its own reference to the interface description, so the node can go
    // now.
    g_dbus_node_info_unref(node);
  }
  // Zero covers both a failed parse and a failed registration, since the id starts at zero and
  // valid ids are above it.
  if (registration == 0) {
    std::string message = what;
    message += ": ";
    message += error != nullptr ? error->message : "cannot export";
    g_clear_error(&error);
    return Result<guint>::failure(message);
  }
  return registration;
}

}  // namespace quillett::platform::gtk
