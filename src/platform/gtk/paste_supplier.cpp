#include "platform/gtk/paste_supplier.h"

#include <chrono>
#include <cstddef>
#include <string>

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/gtk/x11_selection.h"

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

// The largest picture the page takes; a larger offer is not read at all.
constexpr std::size_t kPictureLimit = std::size_t{10} * 1024 * 1024;
// A picture offered in another format is read up to this size and turned into PNG.
constexpr std::size_t kOtherImageLimit = 8 * kPictureLimit;
// How long the clipboard's owner may take for each step of a transfer.
constexpr std::chrono::seconds kOwnerPatience{10};

// Waits briefly for the engine's paste so the picture is added once, and only when the engine's
// paste had none. The picture (base64 PNG) and the text travel as arguments, never as script.
// For a picture over the page's limit, `oversize` holds the limit and the page is handed one
// byte more of blank data, so its own size check refuses it without any picture being copied.
constexpr const char* kDispatchScript =
    "const state = document[Symbol.for('quillett.engine-paste')];"
    "if (state && !state.seen) {"
    "  await new Promise((resolve) => { state.wake = resolve; setTimeout(resolve, 500); });"
    "}"
    "if (state && state.picture) return;"
    "const bytes = oversize ? new Uint8Array(Number(oversize) + 1)"
    "  : Uint8Array.fromBase64 ? Uint8Array.fromBase64(png)"
    "  : Uint8Array.from(atob(png), (c) => c.charCodeAt(0));"
    "const data = new DataTransfer();"
    "data.items.add(new File([bytes], 'image.png', { type: 'image/png' }));"
    "if (hasText === '1') data.setData('text/plain', text);"
    "const target = document.activeElement || document.body;"
    "target.dispatchEvent(new ClipboardEvent('paste', {"
    "  clipboardData: data, bubbles: true, cancelable: true, composed: true }));";

struct PasteRequest {
  WebKitWebView* view = nullptr;  // strong reference
  GtkClipboard* clipboard = nullptr;
  std::string png;
  bool too_large = false;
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
  g_variant_dict_insert(&arguments, "oversize", "s",
                        request->too_large ? std::to_string(kPictureLimit).c_str() : "");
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

// Keeps a picture the page would refuse only as the mark that it was too large.
void keep_picture(PasteRequest* request, std::string png) {
  if (png.size() > kPictureLimit) {
    request->too_large = true;
  } else {
    request->png = std::move(png);
  }
}

void after_picture(PasteRequest* request, bool with_text) {
  if (request->png.empty() && !request->too_large) {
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
  std::string image_target;  // a picture format other than PNG that the pixbuf loaders read
  bool text = false;
};

std::string pixbuf_target(GdkAtom* targets, gint count) {
  for (gint i = 0; i < count; ++i) {
    g_autofree char* name = gdk_atom_name(targets[i]);
    if (!g_str_has_prefix(name, "image/")) continue;
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_image_targets(list, 0, FALSE);
    bool readable = gtk_target_list_find(list, targets[i], nullptr);
    gtk_target_list_unref(list);
    if (readable) return name;
  }
  return {};
}

Offer offer_of(GdkAtom* targets, gint count) {
  Offer offer;
  if (!targets || count <= 0) return offer;
  GdkAtom png = gdk_atom_intern_static_string("image/png");
  for (gint i = 0; i < count; ++i) offer.png = offer.png || targets[i] == png;
  offer.image = gtk_targets_include_image(targets, count, FALSE);
  if (offer.image && !offer.png) offer.image_target = pixbuf_target(targets, count);
  offer.text = gtk_targets_include_text(targets, count);
  return offer;
}

// A picture in another format, as PNG; empty when it cannot be read.
std::string png_of(const std::string& bytes, const std::string& type) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_mime_type(type.c_str(), nullptr);
  if (!loader) return {};
  std::string png;
  bool loaded = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                        bytes.size(), nullptr);
  loaded = gdk_pixbuf_loader_close(loader, nullptr) && loaded;
  GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  gchar* buffer = nullptr;
  gsize size = 0;
  if (pixbuf && gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) {
    png.assign(buffer, size);
    g_free(buffer);
  }
  g_object_unref(loader);
  return png;
}

// What a worker reads for the request: the display, the target, and what came of it.
struct BoundedPaste {
  PasteRequest* request;
  std::string display;
  std::string target;
  SelectionRead read;
};

void read_bounded(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* paste = static_cast<BoundedPaste*>(data);
  bool png = paste->target == "image/png";
  paste->read = read_x11_selection(paste->display, "CLIPBOARD", paste->target.c_str(),
                                   png ? kPictureLimit : kOtherImageLimit, kOwnerPatience);
  if (!png && paste->read.outcome == SelectionRead::Outcome::Read)
    paste->read.bytes = png_of(paste->read.bytes, paste->target);
  g_task_return_boolean(task, TRUE);
}

void on_bounded_read(GObject*, GAsyncResult* result, gpointer) {
  auto* paste = static_cast<BoundedPaste*>(g_task_get_task_data(G_TASK(result)));
  PasteRequest* request = paste->request;
  if (paste->read.outcome == SelectionRead::Outcome::TooLarge) {
    request->too_large = true;
  } else if (paste->read.outcome == SelectionRead::Outcome::Read) {
    keep_picture(request, std::move(paste->read.bytes));
  }
  after_picture(request, request->has_text);
}

// On X11 the picture is read on a worker over a connection of its own, so its size is known
// before any byte is taken and the main loop never waits for the owner.
bool read_picture_bounded(PasteRequest* request, const std::string& target) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(request->view));
  if (!GDK_IS_X11_DISPLAY(display)) return false;
  auto* paste = new BoundedPaste{request, gdk_display_get_name(display), target, {}};
  GTask* task = g_task_new(nullptr, nullptr, on_bounded_read, nullptr);
  g_task_set_task_data(task, paste, [](gpointer data) { delete static_cast<BoundedPaste*>(data); });
  g_task_run_in_thread(task, read_bounded);
  g_object_unref(task);
  return true;
}

void on_png(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
  auto* request = static_cast<PasteRequest*>(data);
  gint length = 0;
  const guchar* bytes =
      selection ? gtk_selection_data_get_data_with_length(selection, &length) : nullptr;
  if (bytes && length > 0)
    keep_picture(request, std::string(reinterpret_cast<const char*>(bytes), length));
  after_picture(request, request->has_text);
}

void on_pixbuf(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
  auto* request = static_cast<PasteRequest*>(data);
  gchar* buffer = nullptr;
  gsize size = 0;
  if (pixbuf && gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) {
    keep_picture(request, std::string(buffer, size));
    g_free(buffer);
  }
  after_picture(request, request->has_text);
}

void on_targets(GtkClipboard* clipboard, GdkAtom* targets, gint count, gpointer data) {
  auto* request = static_cast<PasteRequest*>(data);
  Offer offer = offer_of(targets, count);
  // has_text marks, until the picture is read, that the text is to be read after it.
  request->has_text = offer.text;
  if (offer.text) {
    webkit_web_view_execute_editing_command(request->view,
                                            WEBKIT_EDITING_COMMAND_PASTE_AS_PLAIN_TEXT);
  }
  const std::string bounded_target = offer.png ? "image/png" : offer.image_target;
  if (!bounded_target.empty() && read_picture_bounded(request, bounded_target)) {
    // The worker goes on from here.
  } else if (offer.png) {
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
  auto* request = new PasteRequest{};
  request->view = WEBKIT_WEB_VIEW(g_object_ref(view));
  request->clipboard = gtk_widget_get_clipboard(widget, GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_request_targets(request->clipboard, on_targets, request);
  // The key does not reach the engine: its own paste would read a picture on the clipboard
  // whole, whatever its size, although it never hands one to the page. on_targets has it paste
  // the text alone, when there is text.
  return TRUE;
}

}  // namespace

void attach_paste_supplier(WebKitWebView* view) {
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
}

}  // namespace quillett::platform::gtk
