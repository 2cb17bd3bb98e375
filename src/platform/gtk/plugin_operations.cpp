/*
 * Registers the page's built-in commands with the router, each as a handler that checks its input,
 * calls into the App and replies through the command's responder. Calls that yield a Status go
 * through one helper that turns it into a reply, and window commands share another that finds the
 * window first. Each handler replies exactly once on every path, early returns included.
 */
#include "platform/gtk/plugin_operations.h"

#include <atomic>

namespace quillett::platform::gtk {

namespace {

void answer(IncomingCommand& command, const Status& status) {
  command.responder.respond(status ? Reply::of_null() : Reply::of_error(status.error()));
}

// Null when the body is raw, is not an object or lacks the name. A member holding JSON null still
// gives a pointer, so callers check the type too. The pointer reaches into the command's own JSON
// and must not outlive it.
const nlohmann::json* field(const IncomingCommand& command, const char* name) {
  if (command.body.is_raw || !command.body.json.is_object()) return nullptr;
  auto it = command.body.json.find(name);
  return it == command.body.json.end() ? nullptr : &*it;
}

void with_window(App& app, IncomingCommand& command, Status (Window::*operation)()) {
  Window* window = app.window(command.window_label);
  if (!window) {
    command.responder.respond(Reply::of_error("window not found"));
    return;
  }
  answer(command, (window->*operation)());
}

}  // namespace

void add_plugin_operations(IpcRouter& router, PluginSet plugins) {
  router.add_plugin_operation("event", "listen", [](App&, IncomingCommand& command) {
    // One counter for the whole process, shared by all windows: the first valid listen gets 1, the
    // next 2. A rejected name uses up no id.
    static std::atomic<std::uint64_t> next_id{1};
    const auto* event = field(command, "event");
    if (!event || !event->is_string() || event->get_ref<const std::string&>().empty()) {
      command.responder.respond(Reply::of_error("invalid event name"));
      return;
    }
    command.responder.respond(Reply::of_json(next_id++));
  });
  router.add_plugin_operation("event", "unlisten", [](App&, IncomingCommand& command) {
    // listen stores nothing here but its counter, so there is nothing to undo and the id is not
    // looked at.
    command.responder.respond(Reply::of_null());
  });
  router.add_plugin_operation("app", "version", [](App& app, IncomingCommand& command) {
    command.responder.respond(Reply::of_json(app.config().version.to_string()));
  });
  router.add_plugin_operation("window", "start_dragging", [](App& app, IncomingCommand& command) {
    with_window(app, command, &Window::start_dragging);
  });
  router.add_plugin_operation("window", "toggle_maximize", [](App& app, IncomingCommand& command) {
    with_window(app, command, &Window::toggle_maximize);
  });
  // Read once, at registration: without the flag the operations are not added at all.
  if (plugins.clipboard) {
    router.add_plugin_operation("clipboard", "write_text", [](App& app, IncomingCommand& command) {
      const auto* text = field(command, "text");
      if (!text || !text->is_string()) {
        command.responder.respond(Reply::of_error("expected a text"));
        return;
      }
      answer(command, app.clipboard().write_text(text->get<std::string>()));
    });
    router.add_plugin_operation("clipboard", "write_image", [](App& app, IncomingCommand& command) {
      if (!command.body.is_raw || command.body.bytes.empty()) {
        command.responder.respond(Reply::of_error("expected PNG bytes"));
        return;
      }
      answer(command, app.clipboard().write_png(command.body.bytes));
    });
  }
  if (plugins.opener) {
    router.add_plugin_operation("opener", "open_url", [](App& app, IncomingCommand& command) {
      const auto* url = field(command, "url");
      if (!url || !url->is_string()) {
        command.responder.respond(Reply::of_error("expected a URL"));
        return;
      }
      const auto& text = url->get_ref<const std::string&>();
      // Must come before open_url. The window label is part of the question, so the same URL may
      // be allowed for one window and refused for another.
      if (!app.config().opener_allows(command.window_label, text)) {
        command.responder.respond(Reply::of_error("opening " + text + " is not allowed"));
        return;
      }
      answer(command, app.opener().open_url(text));
    });
  }
}

}  // namespace quillett::platform::gtk
