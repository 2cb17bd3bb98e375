#include "platform/gtk/paste_supplier.h"

#include <string>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

namespace quillett::platform::gtk {

namespace {

// Watches, from the key press on, for the engine's own paste and whether it brought a picture.
constexpr const char* kArmScript =
    "const state = { seen: false, picture: false, wake: null };"
    "document[Symbol.for('quillett.engine-paste')] = state;"
    "const watch = (event) => {"
    "  if (!event.isTrusted) return;"
    "  const data = event.clipboardData;"
    "  state.picture = !!data && ([...data.files].some((f) => f.type.startsWith('image/')) ||"
    "    [...data.items].some((i) => i.kind === 'file' && i.type.startsWith('image/')));"
    "  state.seen = true;"
    "  document.removeEventListener('paste', watch, true);"
    "  if (state.wake) state.wake();"
    "};"
    "document.addEventListener('paste', watch, true);"
    "setTimeout(() => document.removeEventListener('paste', watch, true), 2000);";

// Waits briefly for the engine's paste so the picture is added once, and only when the engine's
// paste had none. The picture (base64 PNG) and the text travel as arguments, never as script.
constexpr const char* kDispatchScript =
    "const state = document[Symbol.for('quillett.engine-paste')];"
    "if (state && !state.seen) {"
    "  await new Promise((resolve) => { state.wake = resolve; setTimeout(resolve, 500); });"
    "}"
    "if (state && state.picture) return;"
    "const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));"
    "const data = new DataTransfer();"
    "data.items.add(new File([bytes], 'image.png', { type: 'image/png' }));"
    "if (hasText === '1') data.setData('text/plain', text);"
    "const target = document.activeElement || document.body;"
    "target.dispatchEvent(new ClipboardEvent('paste', {"
    "  clipboardData: data, bubbles: true, cancelable: true, composed: true }));";

struct PasteRequest {
  WebKitWebView* view;  // strong reference
  GtkClipboard* clipboard;
  std::string png;
  bool has_text = false;
  std::string text;
};

void finish(PasteRequest* request) {
  g_object_unref(request->view);
  delete request;
}

void dispatch(PasteRequest* request) {
  g_autofree char* encoded =
      g_base64_encode(reinterpret_cast<const guchar*>(request->png.data()), request->png.size());
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "png", "s", encoded);
  // Booleans are not accepted as arguments: the flag travels as text.
  g_variant_dict_insert(&arguments, "hasText", "s", request->has_text ? "1" : "");
  g_variant_dict_insert(&arguments, "text", "s", request->text.c_str());
  webkit_web_view_call_async_javascript_function(request->view, kDispatchScript, -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
  finish(request);
}

void on_text(GtkClipboard*, const char* text, gpointer data) {
  auto* request = static_cast<PasteRequest*>(data);
  if (text) {
    request->has_text = true;
    request->text = text;
  }
  dispatch(request);
}

void after_picture(PasteRequest* request, bool with_text) {
  if (request->png.empty()) {
    finish(request);
  } else if (with_text) {
    gtk_clipboard_request_text(request->clipboard, on_text, request);
  } else {
    dispatch(request);
  }
}

struct Offer {
  bool png = false;
  bool image = false;
  bool text = false;
};

Offer offer_of(GdkAtom* targets, gint count) {
  Offer offer;
  if (!targets || count <= 0) return offer;
  GdkAtom png = gdk_atom_intern_static_string("image/png");
  for (gint i = 0; i < count; ++i) offer.png = offer.png || targets[i] == png;
  offer.image = gtk_targets_include_image(targets, count, FALSE);
  offer.text = gtk_targets_include_text(targets, count);
  return offer;
}

void on_png(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
  auto* request = static_cast<PasteRequest*>(data);
  gint length = 0;
  const guchar* bytes =
      selection ? gtk_selection_data_get_data_with_length(selection, &length) : nullptr;
  if (bytes && length > 0) request->png.assign(reinterpret_cast<const char*>(bytes), length);
  after_picture(request, request->has_text);
}

void on_pixbuf(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
  auto* request = static_cast<PasteRequest*>(data);
  gchar* buffer = nullptr;
  gsize size = 0;
  if (pixbuf && gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) {
    request->png.assign(buffer, size);
    g_free(buffer);
  }
  after_picture(request, request->has_text);
}

void on_targets(GtkClipboard* clipboard, GdkAtom* targets, gint count, gpointer data) {
  auto* request = static_cast<PasteRequest*>(data);
  Offer offer = offer_of(targets, count);
  // has_text marks, until the picture is read, that the text is to be read after it.
  request->has_text = offer.text;
  if (offer.png) {
    gtk_clipboard_request_contents(clipboard, gdk_atom_intern_static_string("image/png"), on_png,
                                   request);
  } else if (offer.image) {
    gtk_clipboard_request_image(clipboard, on_pixbuf, request);
  } else {
    finish(request);
  }
}

bool is_paste_key(const GdkEventKey* event) {
  if (event->send_event) return false;
  constexpr guint modifiers = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_SHIFT_MASK;
  if ((event->state & modifiers) != GDK_CONTROL_MASK) return false;
  return event->keyval == GDK_KEY_v || event->keyval == GDK_KEY_V;
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (!is_paste_key(event)) return FALSE;
  auto* view = WEBKIT_WEB_VIEW(widget);
  webkit_web_view_call_async_javascript_function(view, kArmScript, -1, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
  auto* request = new PasteRequest{WEBKIT_WEB_VIEW(g_object_ref(view)),
                                   gtk_widget_get_clipboard(widget, GDK_SELECTION_CLIPBOARD),
                                   {},
                                   false,
                                   {}};
  gtk_clipboard_request_targets(request->clipboard, on_targets, request);
  return FALSE;
}

}  // namespace

void attach_paste_supplier(WebKitWebView* view) {
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
}

}  // namespace quillett::platform::gtk
