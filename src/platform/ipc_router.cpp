/*
 * Dispatches a page command by its name. Names with the plugin prefix are split, checked against
 * the configuration and looked up in operations_, while other names go to the program's handler.
 * Whoever accepts the command answers through its responder; route itself answers only refusals
 * and unknown names.
 */
#include "platform/ipc_router.h"

#include <optional>
#include <string_view>

namespace quillett::platform {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

struct PluginName {
  std::string kind;
  std::string operation;
};

// "plugin:<kind>|<operation>" with both parts non-empty.
std::optional<PluginName> parse_plugin_name(std::string_view name) {
  if (!name.starts_with(kPluginPrefix)) return std::nullopt;
  std::string_view rest = name.substr(kPluginPrefix.size());
  std::size_t bar = rest.find('|');
  // "plugin:a|" is rejected because bar + 1 equals the size of "a|". Only the first bar splits, so
  // "plugin:a|b|c" gives kind "a" and operation "b|c".
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
  return PluginName{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

}  // namespace

void IpcRouter::add_plugin_operation(const std::string& kind, const std::string& operation,
                                     PluginOperation handler) {
  // Adding the same pair again replaces the earlier handler.
  operations_[kind + "|" + operation] = std::move(handler);
}

void IpcRouter::route(App& app, IncomingCommand command) const {
  if (command.name.starts_with(kPluginPrefix)) {
    auto plugin = parse_plugin_name(command.name);
    // A malformed plugin name ends here and is not offered to the program's handler.
    if (!plugin) {
      command.responder.respond(Reply::of_error(not_found_text(command.name)));
      return;
    }
    // Checked before the lookup, so an operation that is not granted gets the refused text whether
    // or not it exists.
    if (!app.config().allows(command.window_label, plugin->kind, plugin->operation)) {
      command.responder.respond(Reply::of_error(refused_text(command.name)));
      return;
    }
    auto it = operations_.find(plugin->kind + "|" + plugin->operation);
    if (it == operations_.end()) {
      command.responder.respond(Reply::of_error(not_found_text(command.name)));
      return;
    }
    it->second(app, command);
    return;
  }
  // A false return leaves the responder unused, so the answer below is still the first.
  if (handler_ && handler_(app, command)) return;
  command.responder.respond(Reply::of_error(not_found_text(command.name)));
}

std::string IpcRouter::not_found_text(const std::string& name) {
  return "command " + name + " not found";
}

std::string IpcRouter::refused_text(const std::string& name) {
  return "command " + name + " not allowed by the permission table";
}

}  // namespace quillett::platform
