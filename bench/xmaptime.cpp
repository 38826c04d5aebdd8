// xmaptime: how long a command takes from its start to the mapping of its
// window, as the X server reports it.
//
//   xmaptime TITLE RUNS COMMAND [ARGUMENTS...]
//
// Starts the command RUNS times (one more first, not counted, to fill the
// caches), each time timing from just before the start to the MapNotify of a
// top-level window titled TITLE, then ending the command with SIGTERM. Prints
// the median, least and most, in milliseconds. The display must have no window
// manager, so that top-level windows are children of the root.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kDeadlineMs = 60000;

double NowMs() {
  using Ms = std::chrono::duration<double, std::milli>;
  return Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "xmaptime: %s\n", what.c_str());
  std::exit(1);
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

std::string Title(Display* display, Window window) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return title;
}

double TimeOneStart(Display* display, const std::string& title, char** command) {
  XSync(display, True);  // forget what came before
  const double started = NowMs();
  pid_t pid;
  if (posix_spawnp(&pid, command[0], nullptr, nullptr, command, environ) != 0)
    Fail(std::string("cannot start ") + command[0]);
  const double end = started + kDeadlineMs;
  double mapped = 0;
  while (!mapped) {
    while (XPending(display) && !mapped) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && Title(display, event.xmap.window) == title) mapped = NowMs();
    }
    if (mapped) break;
    if (NowMs() > end) Fail("timed out waiting for the window '" + title + "'");
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 100);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return mapped - started;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Fail("usage: xmaptime TITLE RUNS COMMAND [ARGUMENTS...]");
  const std::string title = argv[1];
  const int runs = std::atoi(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) Fail("cannot open the display");
  XSetErrorHandler(IgnoreErrors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  TimeOneStart(display, title, argv + 3);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) times.push_back(TimeOneStart(display, title, argv + 3));
  std::sort(times.begin(), times.end());
  std::printf("%.1f (%.1f..%.1f)\n", times[times.size() / 2], times.front(), times.back());
  return 0;
}
