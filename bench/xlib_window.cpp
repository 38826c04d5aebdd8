// The physical floor: one window of Velkaro's outer size and place straight
// through Xlib, with no toolkit at all. Nothing that shows a window on X can
// be quicker than this.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 263, 180, 345, 322, 0,
                          BlackPixel(display, screen), WhitePixel(display, screen));
  const char title[] = "xlib";
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title), std::strlen(title));
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  for (;;) {  // until the benchmark ends it
    XEvent event;
    XNextEvent(display, &event);
  }
}
