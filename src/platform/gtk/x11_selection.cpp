/*
 * Fetches a selection by asking its owner to write the value into a property on a private
 * one-pixel window. After the owner's answer, a short peek at the property shows its type and full
 * size before the bytes are taken. A plain value is then read in one go, while an INCR value goes
 * through read_incrementally, where deleting the property asks for the next piece. Every wait goes
 * through next_event, and each one gets the full patience anew.
 */
#include "platform/gtk/x11_selection.h"

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <memory>

namespace quillett::platform::gtk {

namespace {

using Clock = std::chrono::steady_clock;

// Held by value in read_x11_selection, so every early return there closes the display.
struct Connection {
  Display* display = nullptr;
  Window window = 0;
  ~Connection() {
    // Closing destroys the window, which tells an owner in the middle of a transfer to stop.
    if (display) XCloseDisplay(display);
  }
};

// Waits for the next event on `window` that `wanted` accepts.
bool next_event(Display* display, std::chrono::milliseconds patience,
                const std::function<bool(const XEvent&)>& wanted, XEvent& event) {
  // One deadline covers the whole call, so a stream of unwanted events cannot stretch the wait.
  const auto deadline = Clock::now() + patience;
  for (;;) {
    // Events already read into Xlib's queue do not make the socket readable, so the queue must be
    // drained before poll. Events that `wanted` turns down are discarded.
    while (XPending(display) > 0) {
      XNextEvent(display, &event);
      if (wanted(event)) return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd watch{ConnectionNumber(display), POLLIN, 0};
    // A time-out returns 0 and loops once more, giving the queue a last look before the deadline
    // check ends the wait.
    if (poll(&watch, 1, static_cast<int>(left.count())) < 0) return false;
  }
}

struct Property {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long bytes_after = 0;
  // Xlib allocates the bytes, so XFree has to release them.
  std::unique_ptr<unsigned char, int (*)(void*)> data{nullptr, XFree};
};

// Reads up to `longs` 32-bit units of the property, deleting it when asked.
bool read_property(const Connection& c, Atom property, long longs, bool remove, Property& out) {
  unsigned char* data = nullptr;
  // The server deletes the property only when the read reaches its end, so a removing read must
  // ask for the full size.
  int status = XGetWindowProperty(c.display, c.window, property, 0, longs, remove ? True : False,
                                  AnyPropertyType, &out.type, &out.format, &out.items,
                                  &out.bytes_after, &data);
  out.data.reset(data);
  return status == Success;
}

// Rounds up to whole 32-bit units: 5 bytes give (5 + 3) / 4 = 2, and 0 bytes give 0.
long longs_for(std::size_t bytes) {
  return static_cast<long>((bytes + 3) / 4);
}

SelectionRead too_large() {
  return {SelectionRead::Outcome::TooLarge, {}};
}
SelectionRead failed() {
  return {SelectionRead::Outcome::Failed, {}};
}

// The owner hands the bytes over in pieces, each one a new value of the property.
SelectionRead read_incrementally(const Connection& c, Atom property, std::size_t limit,
                                 std::chrono::milliseconds patience) {
  SelectionRead read{SelectionRead::Outcome::Read, {}};
  XDeleteProperty(c.display, c.window, property);  // asks for the first piece
  XFlush(c.display);
  for (;;) {
    XEvent event;
    auto new_value = [&](const XEvent& e) {
      // Deleting the property raises PropertyNotify too; the state check keeps our own deletions
      // from passing for a new piece.
      return e.type == PropertyNotify && e.xproperty.window == c.window &&
             e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
    };
    if (!next_event(c.display, patience, new_value, event)) return failed();
    // Reading zero units fetches no data but reports the size of the piece in bytes_after.
    Property size;
    if (!read_property(c, property, 0, false, size)) return failed();
    // With a limit of 100, 80 bytes collected and 30 waiting, 110 > 100 stops the transfer before
    // the piece is taken.
    if (read.bytes.size() + size.bytes_after > limit) return too_large();
    Property piece;
    // Removing the piece is also the signal for the owner to write the next one.
    if (!read_property(c, property, longs_for(size.bytes_after), true, piece)) return failed();
    if (piece.format != 8) return failed();
    if (piece.items == 0) return read;  // an empty piece ends the transfer
    read.bytes.append(reinterpret_cast<const char*>(piece.data.get()), piece.items);
  }
}

}  // namespace

SelectionRead read_x11_selection(const std::string& display_name, const char* selection,
                                 const char* target, std::size_t limit,
                                 std::chrono::milliseconds patience) {
  Connection c;
  c.display = XOpenDisplay(display_name.c_str());
  if (!c.display) return failed();
  c.window = XCreateSimpleWindow(c.display, DefaultRootWindow(c.display), 0, 0, 1, 1, 0, 0, 0);
  // Selected before the request, since the pieces of an INCR transfer are announced only through
  // property events.
  XSelectInput(c.display, c.window, PropertyChangeMask);
  Atom property = XInternAtom(c.display, "QUILLETT_SELECTION", False);
  Atom incr = XInternAtom(c.display, "INCR", False);
  XConvertSelection(c.display, XInternAtom(c.display, selection, False),
                    XInternAtom(c.display, target, False), property, c.window, CurrentTime);
  XFlush(c.display);

  XEvent event;
  auto answered = [&](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == c.window;
  };
  if (!next_event(c.display, patience, answered, event)) return failed();
  // None means that there is no owner or that it cannot supply this target.
  if (event.xselection.property == None) return failed();

  Property head;
  // Peeks at 4 bytes and leaves the property in place, because deleting an INCR property would
  // already start the transfer.
  if (!read_property(c, property, 1, false, head)) return failed();
  // Xlib hands out format 32 items as an array of long, whatever the width of long, hence the cast
  // below.
  if (head.type == incr) {
    // The value is the owner's lower bound for the whole size.
    if (head.format == 32 && head.items == 1 &&
        *reinterpret_cast<const unsigned long*>(head.data.get()) > limit)
      return too_large();
    return read_incrementally(c, property, limit, patience);
  }
  if (head.format != 8) return failed();
  // For a 10-byte value the peek holds 4 items with 6 bytes after, so size is 10 and longs_for
  // asks for 3 units.
  std::size_t size = head.items + head.bytes_after;
  if (size > limit) return too_large();
  Property whole;
  if (!read_property(c, property, longs_for(size), true, whole) || whole.format != 8)
    return failed();
  return {SelectionRead::Outcome::Read,
          std::string(reinterpret_cast<const char*>(whole.data.get()), whole.items)};
}

}  // namespace quillett::platform::gtk
