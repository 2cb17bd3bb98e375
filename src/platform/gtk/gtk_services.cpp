#include "platform/gtk/gtk_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libsecret/secret.h>

#include "platform/gtk/main_thread.h"

namespace quillett::platform::gtk {

namespace {

const char* kExited = "the application has exited";

Status on_main(const std::function<Status()>& fn) {
  return call_on_main<Status>(fn, Status::failure(kExited));
}

GtkClipboard* main_clipboard() {
  return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

std::string executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string config_home() {
  const char* xdg = g_getenv("XDG_CONFIG_HOME");
  if (xdg && g_path_is_absolute(xdg)) return xdg;
  return std::string(g_get_home_dir()) + "/.config";
}

const SecretSchema* credential_schema() {
  static const SecretSchema schema = {"dev.quillett.desktop.Credential",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

std::string take_error(GError* error) {
  std::string message = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return message;
}

}  // namespace

// --- clipboard -------------------------------------------------------------

Status GtkClipboardService::write_text(const std::string& text) {
  return on_main([&] {
    GtkClipboard* clipboard = main_clipboard();
    if (!clipboard) return Status::failure("no clipboard");
    gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return Status::ok();
  });
}

Status GtkClipboardService::write_png(const Bytes& png) {
  return on_main([&] {
    GtkClipboard* clipboard = main_clipboard();
    if (!clipboard) return Status::failure("no clipboard");
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return Status::failure("PNG decoding is not available");
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
              gdk_pixbuf_loader_close(loader, &error);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (!ok || !pixbuf) {
      if (!error) gdk_pixbuf_loader_close(loader, nullptr);
      g_object_unref(loader);
      return Status::failure("invalid PNG image: " + take_error(error));
    }
    // A pixbuf is offered to other programs as PNG, BMP and the other image targets.
    gtk_clipboard_set_image(clipboard, pixbuf);
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    g_object_unref(loader);
    return Status::ok();
  });
}

void GtkClipboardService::store() {
  on_main([] {
    if (GtkClipboard* clipboard = main_clipboard()) gtk_clipboard_store(clipboard);
    return Status::ok();
  });
}

// --- opener ------------------------------------------------------------------

Status GioOpener::open_url(const std::string& url) {
  g_autofree char* scheme = g_uri_parse_scheme(url.c_str());
  g_autofree char* folded = scheme ? g_ascii_strdown(scheme, -1) : nullptr;
  std::string s = folded ? folded : "";
  if (s != "http" && s != "https" && s != "mailto" && s != "tel") {
    return Status::failure("only http, https, mailto and tel addresses can be opened");
  }
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    return Status::failure(take_error(error));
  }
  return Status::ok();
}

Status GioOpener::open_path(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  g_autofree char* uri = g_file_get_uri(file);
  g_object_unref(file);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    return Status::failure(take_error(error));
  }
  return Status::ok();
}

// --- autostart -------------------------------------------------------------

XdgAutostart::XdgAutostart(std::string identifier, std::string display_name,
                           std::vector<std::string> args)
    : identifier_(std::move(identifier)),
      display_name_(std::move(display_name)),
      args_(std::move(args)) {}

std::string XdgAutostart::entry_path() const {
  return config_home() + "/autostart/" + identifier_ + ".desktop";
}

std::string quote_exec_argument(const std::string& arg) {
  bool plain = !arg.empty();
  for (char c : arg) {
    if (!(g_ascii_isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '+' ||
          c == ',' || c == ':' || c == '=' || c == '@')) {
      plain = false;
    }
  }
  if (plain) return arg;
  std::string quoted = "\"";
  for (char c : arg) {
    // Inside quotes: escape ", `, $ and \ ; then the desktop-entry string
    // escaping doubles every backslash again.
    if (c == '\\') {
      quoted += "\\\\\\\\";
      continue;
    }
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    if (c == '\n' || c == '\r') continue;
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

Status XdgAutostart::enable() {
  std::string exe = executable_path();
  if (exe.empty()) return Status::failure("cannot find the executable");
  std::string exec = quote_exec_argument(exe);
  for (const auto& arg : args_) exec += " " + quote_exec_argument(arg);
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + display_name_ +
                      "\nExec=" + exec + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";

  std::filesystem::path path = entry_path();
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return Status::failure("cannot create " + path.parent_path().string());
  std::string temporary = path.string() + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Status::failure("cannot write " + temporary);
  bool written = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  written = ::fsync(fd) == 0 && written;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return Status::failure("cannot write " + path.string());
  }
  return Status::ok();
}

Status XdgAutostart::disable() {
  std::error_code error;
  std::filesystem::remove(entry_path(), error);
  if (error) return Status::failure("cannot remove " + entry_path());
  return Status::ok();
}

Result<bool> XdgAutostart::is_enabled() {
  std::error_code error;
  bool exists = std::filesystem::exists(entry_path(), error);
  if (error) return Result<bool>::failure("cannot read " + entry_path());
  return exists;
}

// --- credentials -------------------------------------------------------------

Result<std::string> SecretServiceCredentials::read(const std::string& service,
                                                   const std::string& user) {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(credential_schema(), nullptr, &error, "service",
                                              service.c_str(), "user", user.c_str(), nullptr);
  if (error) return Result<std::string>::failure(take_error(error));
  if (!secret) return Result<std::string>::failure("not found");
  std::string value = secret;
  secret_password_free(secret);
  return value;
}

Status SecretServiceCredentials::write(const std::string& service, const std::string& user,
                                       const std::string& secret) {
  GError* error = nullptr;
  std::string label = service + " " + user;
  if (!secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                  secret.c_str(), nullptr, &error, "service", service.c_str(),
                                  "user", user.c_str(), nullptr)) {
    return Status::failure(take_error(error));
  }
  return Status::ok();
}

Status SecretServiceCredentials::remove(const std::string& service, const std::string& user) {
  GError* error = nullptr;
  secret_password_clear_sync(credential_schema(), nullptr, &error, "service", service.c_str(),
                             "user", user.c_str(), nullptr);
  if (error) return Status::failure(take_error(error));
  return Status::ok();
}

}  // namespace quillett::platform::gtk
