#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::platform {

// A built-in operation of the shell, reached as "plugin:<kind>|<operation>".
using PluginOperation = std::function<void(App&, IncomingCommand&)>;

// Routes one page request: plugin operations are checked against the
// configuration's permission table and run when granted and implemented;
// every other name goes to the program's command handler. Exactly one answer
// is given in every path (not-found and refused texts included).
class IpcRouter {
 public:
  void add_plugin_operation(const std::string& kind, const std::string& operation,
                            PluginOperation handler);
  void set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }
  void route(App& app, IncomingCommand command) const;

  static std::string not_found_text(const std::string& name);
  static std::string refused_text(const std::string& name);

 private:
  std::map<std::string, PluginOperation> operations_;  // key "kind|operation"
  CommandHandler handler_;
};

}  // namespace quillett::platform
