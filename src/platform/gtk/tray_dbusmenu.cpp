/*
 * Serves a flat tray menu over D-Bus to a host that draws it. Exporting gives the bus a raw
 * pointer to the DbusMenu; calls then arrive in handle_method, which unpacks the arguments and
 * builds its replies from layout and properties. Clicks travel the other way: clicked_entry turns
 * a numeric id into the entry's own string id, which goes to the click handler once the reply is
 * sent. The entries are set at construction and only read afterwards, so calls share no changing
 * state.
 */
#include "platform/gtk/tray_dbusmenu.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/gtk/dbus_export.h"

namespace quillett::platform::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.dbusmenu";

// The signatures here and the format strings in handle_method describe the same tuples, so a
// change to one needs the same change in the other; g_variant_get treats a mismatch as a
// programming error. Built on the first call and shared by later exports.
const DbusInterface& menu_interface() {
  static const DbusInterface interface {
    kInterface,
        {
            {"GetLayout",
             {{"parentId", "i"}, {"recursionDepth", "i"}, {"propertyNames", "as"}},
             {{"revision", "u"}, {"layout", "(ia{sv}av)"}}},
            {"GetGroupProperties",
             {{"ids", "ai"}, {"propertyNames", "as"}},
             {{"properties", "a(ia{sv})"}}},
            {"GetProperty", {{"id", "i"}, {"name", "s"}}, {{"value", "v"}}},
            {"Event", {{"id", "i"}, {"eventId", "s"}, {"data", "v"}, {"timestamp", "u"}}, {}},
            {"EventGroup", {{"events", "a(isvu)"}}, {{"idErrors", "ai"}}},
            {"AboutToShow", {{"id", "i"}}, {{"needUpdate", "b"}}},
            {"AboutToShowGroup", {{"ids", "ai"}}, {{"updatesNeeded", "ai"}, {"idErrors", "ai"}}},
        },
        {
            {"ItemsPropertiesUpdated", {{"updatedProps", "a(ia{sv})"}, {"removedProps", "a(ias)"}}},
            {"LayoutUpdated", {{"revision", "u"}, {"parent", "i"}}},
            {"ItemActivationRequested", {{"id", "i"}, {"timestamp", "u"}}},
        },
        {
            {"Version", "u"},
            {"TextDirection", "s"},
            {"Status", "s"},
            {"IconThemePath", "as"},
        },
  };
  return interface;
}

// The menu never changes after export, so one revision serves every reply.
constexpr guint32 kRevision = 1;

// The "&s" format lends a pointer into the variant, so the names are copied into strings; callers
// can then unref the array and go on using the list.
std::vector<std::string> string_list(GVariant* as) {
  std::vector<std::string> out;
  GVariantIter iter;
  const char* name = nullptr;
  g_variant_iter_init(&iter, as);
  while (g_variant_iter_next(&iter, "&s", &name)) out.emplace_back(name);
  return out;
}

std::vector<gint32> int_list(GVariant* ai) {
  std::vector<gint32> out;
  GVariantIter iter;
  gint32 id = 0;
  g_variant_iter_init(&iter, ai);
  while (g_variant_iter_next(&iter, "i", &id)) out.push_back(id);
  return out;
}

void return_unknown_item(GDBusMethodInvocation* invocation, gint32 id) {
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                        "no menu item %d", id);
}

void handle_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                   GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
  auto* menu = static_cast<DbusMenu*>(data);
  const std::string name = method;
  if (name == "GetLayout") {
    gint32 parent = 0;
    gint32 depth = 0;
    GVariant* names = nullptr;
    g_variant_get(params, "(ii@as)", &parent, &depth, &names);
    const auto wanted = string_list(names);
    g_variant_unref(names);
    if (!menu->has_item(parent)) return return_unknown_item(invocation, parent);
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(u@(ia{sv}av))", kRevision, menu->layout(parent, depth, wanted)));
  } else if (name == "GetGroupProperties") {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(params, "(@ai@as)", &ids, &names);
    const auto wanted = string_list(names);
    auto requested = int_list(ids);
    g_variant_unref(ids);
    g_variant_unref(names);
    if (requested.empty()) {  // an empty list asks for every item
      // The bound is inclusive because ids start at the root: with three entries the loop asks for
      // 0, 1, 2 and 3.
      for (int id = 0; id <= static_cast<int>(menu->entries().size()); ++id)
        requested.push_back(id);
    }
    GVariantBuilder out;
    g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
    // Unknown ids are left out of the reply instead of failing the whole call: with three entries,
    // a request for 2 and 9 returns item 2 alone.
    for (gint32 id : requested) {
      if (menu->has_item(id)) {
        g_variant_builder_add(&out, "(i@a{sv})", id, menu->properties(id, wanted));
      }
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
  } else if (name == "GetProperty") {
    gint32 id = 0;
    const char* property = nullptr;
    g_variant_get(params, "(i&s)", &id, &property);
    if (!menu->has_item(id)) return return_unknown_item(invocation, id);
    // The dictionary is built with just the requested name, so a property the item does not carry,
    // such as "label" on a separator, ends as a failed lookup. Sinking the floating result gives a
    // reference that can be dropped after the lookup.
    GVariant* props = g_variant_ref_sink(menu->properties(id, {property}));
    GVariant* value = g_variant_lookup_value(props, property, nullptr);
    g_variant_unref(props);
    if (value == nullptr) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "no property %s", property);
      return;
    }
    // g_variant_lookup_value returned a full reference, not a floating one, so the "v" box adds
    // its own and ours still has to be dropped.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    g_variant_unref(value);
  } else if (name == "Event") {
    gint32 id = 0;
    const char* event_id = nullptr;
    g_variant_get(params, "(i&svu)", &id, &event_id, nullptr, nullptr);
    const std::string event = event_id;
    if (!menu->has_item(id)) return return_unknown_item(invocation, id);
    // The root and separators pass has_item but give no entry here, so an event on them gets an
    // ordinary empty reply and no handler call.
    const auto clicked = menu->clicked_entry(id, event);
    DbusMenu::ClickHandler handler = menu->click_handler();
    // Answer first, and touch the menu no more: the handler may quit or tear it down.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (clicked && handler) handler(*clicked);
  } else if (name == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(params, "(a(isvu))", &events);
    // Clicks are collected first and delivered after the reply, in the order received. The strings
    // are copies, as is the handler, so the loop at the end needs nothing from the menu.
    std::vector<std::string> clicked;
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id = 0;
    const char* event_id = nullptr;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event_id, nullptr, nullptr)) {
      if (menu->has_item(id)) {
        if (auto entry = menu->clicked_entry(id, event_id)) clicked.push_back(*entry);
      } else {
        g_variant_builder_add(&errors, "i", id);
      }
    }
    g_variant_iter_free(events);
    DbusMenu::ClickHandler handler = menu->click_handler();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    if (handler) {
      for (const auto& entry : clicked) handler(entry);
    }
  } else if (name == "AboutToShow") {
    // The entries cannot change, so a host has no reason to fetch the layout again before opening
    // the menu.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (name == "AboutToShowGroup") {
    GVariant* ids = nullptr;
    g_variant_get(params, "(@ai)", &ids);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    for (gint32 id : int_list(ids)) {
      if (!menu->has_item(id)) g_variant_builder_add(&errors, "i", id);
    }
    g_variant_unref(ids);
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(@aiai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0), &errors));
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "unknown method %s", method);
  }
}

GVariant* get_property(GDBusConnection*, const char*, const char*, const char*,
                       const char* property, GError** error, gpointer) {
  const std::string name = property;
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "unknown property %s", property);
  return nullptr;
}

const GDBusInterfaceVTable kVTable = {handle_method, get_property, nullptr, {}};

}  // namespace

// "save_as" becomes "save__as". Going byte by byte works for UTF-8 text, because the byte of "_"
// does not occur inside a longer character.
std::string dbusmenu_label(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

Result<std::unique_ptr<DbusMenu>> DbusMenu::export_menu(GDBusConnection* bus,
                                                        const std::string& object_path,
                                                        std::vector<TrayMenuEntry> entries,
                                                        ClickHandler on_click) {
  std::unique_ptr<DbusMenu> menu(new DbusMenu(bus, std::move(entries), std::move(on_click)));
  // The menu's address becomes the callback data, so the object has to stay where it is on the
  // heap; moving the unique_ptr does not change that. On failure registration_ is still 0 and the
  // destructor skips the unregister call.
  auto registration = export_dbus_object(bus, object_path.c_str(), menu_interface(), kVTable,
                                         menu.get(), "tray menu");
  if (!registration) return Result<std::unique_ptr<DbusMenu>>::failure(registration.error());
  menu->registration_ = registration.value();
  return menu;
}

DbusMenu::DbusMenu(GDBusConnection* bus, std::vector<TrayMenuEntry> entries, ClickHandler on_click)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      entries_(std::move(entries)),
      on_click_(std::move(on_click)) {}

DbusMenu::~DbusMenu() {
  if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
  g_object_unref(bus_);
}

// Both ends are included, as 0 is the root: with two entries, 2 is valid and 3 is not, and an
// empty menu still has item 0. This check is what makes entries_[id - 1] a valid index for ids
// above 0.
bool DbusMenu::has_item(int id) const {
  return id >= 0 && id <= static_cast<int>(entries_.size());
}

GVariant* DbusMenu::properties(int id, const std::vector<std::string>& names) const {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  auto add = [&](const char* name, GVariant* value) {
    if (names.empty() || std::find(names.begin(), names.end(), name) != names.end()) {
      g_variant_builder_add(&props, "{sv}", name, value);
    } else {
      // The caller made a floating value that no builder will consume; sinking it and dropping the
      // reference frees it.
      g_variant_unref(g_variant_ref_sink(value));
    }
  };
  if (id == 0) {
    add("children-display", g_variant_new_string("submenu"));
  } else if (has_item(id)) {
    const TrayMenuEntry& entry = entries_[static_cast<std::size_t>(id - 1)];
    if (entry.separator) {
      add("type", g_variant_new_string("separator"));
    } else {
      add("label", g_variant_new_string(dbusmenu_label(entry.label).c_str()));
      add("enabled", g_variant_new_boolean(TRUE));
    }
    add("visible", g_variant_new_boolean(TRUE));
  }
  return g_variant_builder_end(&props);
}

GVariant* DbusMenu::layout(int parent_id, int depth, const std::vector<std::string>& names) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  // Only the root has children, so the recursion goes one level down. Depth 0 returns the item
  // alone and depth 1 adds the entries; -1 passes -2 on, which makes no difference because an
  // entry's id is not 0.
  if (parent_id == 0 && depth != 0) {
    for (int id = 1; id <= static_cast<int>(entries_.size()); ++id) {
      g_variant_builder_add(&children, "v", layout(id, depth - 1, names));
    }
  }
  return g_variant_new("(i@a{sv}av)", parent_id, properties(parent_id, names), &children);
}

std::optional<std::string> DbusMenu::clicked_entry(int id, const std::string& event_id) const {
  // The root needs its own test, since has_item accepts 0 and id - 1 would then point before the
  // first entry. Id 2 reads entries_[1].
  if (id <= 0 || !has_item(id) || event_id != "clicked") return std::nullopt;
  const TrayMenuEntry& entry = entries_[static_cast<std::size_t>(id - 1)];
  if (entry.separator) return std::nullopt;
  return entry.id;
}

}  // namespace quillett::platform::gtk
