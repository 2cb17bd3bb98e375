/* The floor of the start-up benchmark: a bare WebKitGTK window, created
 * hidden, that loads an empty page from a custom scheme and is shown once
 * the page reports ready after its load event.
 * With --no-compositing the web view's hardware acceleration policy is NEVER. */
#include <string.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html><head><title>Bare</title></head><body><script src=\"/ready.js\">"
    "</script></body></html>";
/* A never-mapped window runs no animation frames: like the application's
 * bridge, a hidden document reports at once, a visible one after two frames. */
static const char kScript[] =
    "const ready = () => fetch('bare://localhost/ready');"
    "addEventListener('load', () => document.hidden ? ready() :"
    " requestAnimationFrame(() => requestAnimationFrame(ready)));";

static GtkWidget *window;

static void answer(WebKitURISchemeRequest *request, const char *type, const char *body) {
  GInputStream *stream = g_memory_input_stream_new_from_data(body, (gssize)strlen(body), NULL);
  webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(body), type);
  g_object_unref(stream);
}

static void on_request(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  const char *path = webkit_uri_scheme_request_get_path(request);
  if (strcmp(path, "/ready") == 0) {
    gtk_widget_show(window);
    answer(request, "text/plain", "");
  } else if (strcmp(path, "/ready.js") == 0) {
    answer(request, "text/javascript", kScript);
  } else {
    answer(request, "text/html", kPage);
  }
}

int main(int argc, char **argv) {
  gboolean no_compositing = argc > 1 && strcmp(argv[1], "--no-compositing") == 0;
  gtk_init(&argc, &argv);
  WebKitWebContext *context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", on_request, NULL, NULL);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

  WebKitSettings *settings = webkit_settings_new();
  if (no_compositing) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "settings", settings, NULL));
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "BareWindow");
  gtk_window_set_default_size(GTK_WINDOW(window), 680, 620);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  gtk_widget_realize(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
  gtk_main();
  return 0;
}
