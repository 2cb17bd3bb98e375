// A test program: listens on the root window of $DISPLAY for the messages of
// the startup-notification protocol (_NET_STARTUP_INFO_BEGIN, then
// _NET_STARTUP_INFO chunks of 20 bytes up to a zero byte) and prints each
// whole message on a line of its own, e.g. "remove: ID=abc". Prints "ready"
// once it listens, so a test starts the launch only then. Runs until killed.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("cannot open the display\n", stderr);
    return 2;
  }
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  // The messages go to the root window with this mask.
  XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
  XSync(display, False);
  std::puts("ready");
  std::fflush(stdout);

  // Messages in progress, by the window that sends them.
  std::map<Window, std::string> partial;
  while (true) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.format != 8) continue;
    const Window sender = event.xclient.window;
    if (event.xclient.message_type == begin) {
      partial[sender].clear();
    } else if (event.xclient.message_type != more || !partial.contains(sender)) {
      continue;
    }
    const char* bytes = event.xclient.data.b;
    const std::size_t length = strnlen(bytes, 20);
    partial[sender].append(bytes, length);
    if (length < 20) {
      std::puts(partial[sender].c_str());
      std::fflush(stdout);
      partial.erase(sender);
    }
  }
}
