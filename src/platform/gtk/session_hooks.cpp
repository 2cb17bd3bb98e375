#include "platform/gtk/session_hooks.h"

#include <glib-unix.h>
#include <signal.h>

#include <csignal>

#include <utility>
#include <vector>

#include "platform/gtk/session_desktop.h"
#include "platform/gtk/session_logind.h"

namespace quillett::platform::gtk {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Set by a plain handler until GLib's own handlers replace it. A GLib source
// would not do: a signal it had not dispatched yet is lost with the source.
volatile std::sig_atomic_t early_quit_requested = 0;
bool early_signals_held = false;

void on_early_signal(int) {
  early_quit_requested = 1;
}

// Ends the early catch once GLib's handlers are in place; true when a quit
// signal arrived during it.
bool take_over_early_signals() {
  bool requested = early_quit_requested != 0;
  early_quit_requested = 0;
  early_signals_held = false;
  return requested;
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
  if (early_signals_held) return;
  early_signals_held = true;
  struct sigaction action {};
  action.sa_handler = on_early_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigset_t quit;
  sigemptyset(&quit);
  for (int signal_number : kQuitSignals) {
    sigaction(signal_number, &action, nullptr);
    sigaddset(&quit, signal_number);
  }
  // The launcher holds them blocked across exec; any that came meanwhile is
  // pending and reaches the handler now.
  pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
}

std::unique_ptr<SessionHooks> start_session_hooks(SessionEventHandler handler,
                                                  const std::string& app_id) {
  return std::make_unique<GioSessionHooks>(std::move(handler), app_id);
}

}  // namespace quillett::platform::gtk
