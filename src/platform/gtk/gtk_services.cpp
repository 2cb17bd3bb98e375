/*
 * Puts text and images on the clipboard, opens addresses and files in the user's default programs,
 * and keeps passwords in the desktop's secret storage. Clipboard work is wrapped in a closure and
 * sent through on_main, because GTK may be used only on the main thread. Opening and credential
 * calls run on the calling thread, and the credential calls block until the secret service has
 * answered. GLib errors end in take_error, which turns them into failure text and frees them.
 */
#include "platform/gtk/gtk_services.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libsecret/secret.h>

#include "platform/gtk/main_thread.h"

namespace quillett::platform::gtk {

namespace {

const char* kExited = "the application has exited";

// The second argument is the answer handed back when fn cannot be run, so the caller gets a
// failure instead of a Status from the closure.
Status on_main(const std::function<Status()>& fn) {
  return call_on_main<Status>(fn, Status::failure(kExited));
}

GtkClipboard* main_clipboard() {
  return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

// The schema is static so that the pointer given to libsecret stays valid. With SECRET_SCHEMA_NONE
// the schema name takes part in matching, so changing the name or the attributes would hide
// credentials stored earlier. The entry with the null name ends the attribute list.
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

// Takes ownership of the error, so the caller must not use or free it afterwards. A null error is
// allowed and gives the fallback text.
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
    // No target list means every offered format may be kept by a clipboard manager. Without this
    // mark, store() would have nothing to hand over.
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
    // A cut-off image can pass the write, so the close, which tells the loader that the data has
    // ended, must succeed too.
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
    // The pixbuf belongs to the loader, so the loader is released only after the clipboard has
    // taken its own reference.
    g_object_unref(loader);
    return Status::ok();
  });
}

// Asks a clipboard manager to keep the content so that it can outlive this process. The Status is
// dropped, as the interface has no way to report it.
void GtkClipboardService::store() {
  on_main([] {
    if (GtkClipboard* clipboard = main_clipboard()) gtk_clipboard_store(clipboard);
    return Status::ok();
  });
}

// --- opener ------------------------------------------------------------------

Status GioOpener::open_url(const std::string& url) {
  // Schemes are compared in lower case, so MAILTO passes like mailto. Text without a scheme
  // becomes an empty string and is refused with the rest.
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

// The path is turned into a URI because the launcher takes only those; GFile escapes special
// characters, so a space becomes %20.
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

// --- credentials -------------------------------------------------------------

Result<std::string> SecretServiceCredentials::read(const std::string& service,
                                                   const std::string& user) {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(credential_schema(), nullptr, &error, "service",
                                              service.c_str(), "user", user.c_str(), nullptr);
  // A missing item is not an error for libsecret: it returns null and leaves error unset. The two
  // cases are therefore tested apart.
  if (error) return Result<std::string>::failure(take_error(error));
  if (!secret) return Result<std::string>::failure("no such credential");
  std::string value = secret;
  secret_password_free(secret);
  return value;
}

Status SecretServiceCredentials::write(const std::string& service, const std::string& user,
                                       const std::string& secret) {
  GError* error = nullptr;
  // The label is only for display in password managers. Lookups go by service and user, and
  // storing the same pair again replaces the old secret.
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
  // The boolean result is ignored because it is also false when nothing matched. Removing a
  // credential that does not exist therefore succeeds.
  secret_password_clear_sync(credential_schema(), nullptr, &error, "service", service.c_str(),
                             "user", user.c_str(), nullptr);
  if (error) return Status::failure(take_error(error));
  return Status::ok();
}

}  // namespace quillett::platform::gtk
