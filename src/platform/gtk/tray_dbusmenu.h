#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/tray.h"

namespace quillett::platform::gtk {

// A fixed menu exported over com.canonical.dbusmenu, which tray hosts read
// and draw themselves. Item 0 is the root; entry i has the id i + 1.
class DbusMenu {
 public:
  using ClickHandler = std::function<void(const std::string& entry_id)>;

  static Result<std::unique_ptr<DbusMenu>> export_menu(GDBusConnection* bus,
                                                       const std::string& object_path,
                                                       std::vector<TrayMenuEntry> entries,
                                                       ClickHandler on_click);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  const std::vector<TrayMenuEntry>& entries() const { return entries_; }
  bool has_item(int id) const;
  // Properties of one item, limited to names unless names is empty. Floating.
  GVariant* properties(int id, const std::vector<std::string>& names) const;
  // The (ia{sv}av) layout below parent_id, depth -1 meaning unlimited. Floating.
  GVariant* layout(int parent_id, int depth, const std::vector<std::string>& names) const;
  // The entry id that an event activates: "clicked" on an entry that is no separator.
  std::optional<std::string> clicked_entry(int id, const std::string& event_id) const;
  ClickHandler click_handler() const { return on_click_; }

 private:
  DbusMenu(GDBusConnection* bus, std::vector<TrayMenuEntry> entries, ClickHandler on_click);

  GDBusConnection* bus_;
  guint registration_ = 0;
  std::vector<TrayMenuEntry> entries_;
  ClickHandler on_click_;
};

// dbusmenu labels mark a mnemonic with "_"; a literal one is doubled.
std::string dbusmenu_label(const std::string& text);

}  // namespace quillett::platform::gtk
