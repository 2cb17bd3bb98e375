#include "platform/gtk/session_hooks.h"

#include <glib-unix.h>
#include <signal.h>

#include <utility>
#include <vector>

#include "platform/gtk/session_desktop.h"
#include "platform/gtk/session_logind.h"

namespace quillett::platform::gtk {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Main-thread only, like every GLib source callback here.
std::vector<guint> early_signal_sources;
bool early_quit_requested = false;

gboolean on_early_signal(gpointer) {
  early_quit_requested = true;
  return G_SOURCE_CONTINUE;
}

// Ends the early catch; true when a quit signal arrived during it.
bool take_over_early_signals() {
  for (guint source : early_signal_sources) g_source_remove(source);
  early_signal_sources.clear();
  return std::exchange(early_quit_requested, false);
}

class GioSessionHooks final : public SessionHooks {
 public:
  explicit GioSessionHooks(SessionEventHandler handler, const std::string& app_id)
      : handler_(std::move(handler)),
        session_bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)),
        logind_(handler_),
        desktop_(session_bus_, handler_, app_id) {
    for (int signal_number : kQuitSignals) {
      signal_sources_.push_back(
          g_unix_signal_add(signal_number, &GioSessionHooks::on_signal, this));
    }
    if (take_over_early_signals()) {
      early_quit_ = g_idle_add(&GioSessionHooks::on_early_quit, this);
    }
  }

  ~GioSessionHooks() override {
    for (guint source : signal_sources_) g_source_remove(source);
    if (early_quit_) g_source_remove(early_quit_);
    if (session_bus_ != nullptr) g_object_unref(session_bus_);
  }

 private:
  static gboolean on_signal(gpointer data) {
    static_cast<GioSessionHooks*>(data)->terminate();
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_early_quit(gpointer data) {
    auto* self = static_cast<GioSessionHooks*>(data);
    self->early_quit_ = 0;
    self->terminate();
    return G_SOURCE_REMOVE;
  }

  void terminate() {
    SessionEventHandler handler = handler_;
    if (handler) handler(SessionEvent::Terminate);
  }

  SessionEventHandler handler_;
  GDBusConnection* session_bus_;
  LogindWatch logind_;
  DesktopSessionWatch desktop_;
  std::vector<guint> signal_sources_;
  guint early_quit_ = 0;
};

}  // namespace

void hold_early_quit_signals() {
  if (!early_signal_sources.empty()) return;
  for (int signal_number : kQuitSignals) {
    early_signal_sources.push_back(g_unix_signal_add(signal_number, on_early_signal, nullptr));
  }
}

std::unique_ptr<SessionHooks> start_session_hooks(SessionEventHandler handler,
                                                  const std::string& app_id) {
  return std::make_unique<GioSessionHooks>(std::move(handler), app_id);
}

}  // namespace quillett::platform::gtk
