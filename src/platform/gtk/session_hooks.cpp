#include "platform/gtk/session_hooks.h"

#include <glib-unix.h>
#include <signal.h>

#include <utility>
#include <vector>

#include "platform/gtk/session_desktop.h"
#include "platform/gtk/session_logind.h"

namespace quillett::platform::gtk {
namespace {

class GioSessionHooks final : public SessionHooks {
 public:
  explicit GioSessionHooks(SessionEventHandler handler, const std::string& app_id)
      : handler_(std::move(handler)),
        session_bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)),
        logind_(handler_),
        desktop_(session_bus_, handler_, app_id) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
      signal_sources_.push_back(
          g_unix_signal_add(signal_number, &GioSessionHooks::on_signal, this));
    }
  }

  ~GioSessionHooks() override {
    for (guint source : signal_sources_) g_source_remove(source);
    if (session_bus_ != nullptr) g_object_unref(session_bus_);
  }

 private:
  static gboolean on_signal(gpointer data) {
    SessionEventHandler handler = static_cast<GioSessionHooks*>(data)->handler_;
    if (handler) handler(SessionEvent::Terminate);
    return G_SOURCE_CONTINUE;
  }

  SessionEventHandler handler_;
  GDBusConnection* session_bus_;
  LogindWatch logind_;
  DesktopSessionWatch desktop_;
  std::vector<guint> signal_sources_;
};

}  // namespace

std::unique_ptr<SessionHooks> start_session_hooks(SessionEventHandler handler,
                                                  const std::string& app_id) {
  return std::make_unique<GioSessionHooks>(std::move(handler), app_id);
}

}  // namespace quillett::platform::gtk
