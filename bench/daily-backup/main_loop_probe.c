// Measures how long a GTK window's main loop leaves an X ping unanswered.
// Sends _NET_WM_PING to the window (GDK answers it from its main loop by sending
// the message back to the root window), one at a time, until stdin closes; then
// prints the longest wait in milliseconds.
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int stdin_closed(void) {
  struct pollfd watch = {0, POLLIN, 0};
  char buffer[64];
  return poll(&watch, 1, 0) > 0 && read(0, buffer, sizeof buffer) <= 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: main_loop_probe WINDOW-ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  Window window = (Window)strtoul(argv[1], NULL, 0);
  Window root = DefaultRootWindow(display);
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  XSelectInput(display, root, SubstructureNotifyMask);
  double longest = 0;
  long sequence = 0;
  for (;;) {
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)ping;
    event.xclient.data.l[1] = ++sequence;
    event.xclient.data.l[2] = (long)window;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const double sent = now_ms();
    int answered = 0;
    while (!answered) {
      while (XPending(display) > 0) {
        XEvent reply;
        XNextEvent(display, &reply);
        if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
            reply.xclient.data.l[1] == sequence)
          answered = 1;
      }
      if (answered) break;
      struct pollfd watch = {ConnectionNumber(display), POLLIN, 0};
      poll(&watch, 1, 100);
      if (stdin_closed()) break;
    }
    if (!answered) break;
    const double waited = now_ms() - sent;
    if (waited > longest) longest = waited;
    usleep(2000);
    if (stdin_closed()) break;
  }
  printf("%.1f\n", longest);
  return 0;
}
