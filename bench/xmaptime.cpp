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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "XTools.h"

extern char** environ;

namespace {

using xtools::Fail;
using xtools::NowMs;
using xtools::Title;

constexpr double kDeadlineMs = 60000;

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
  XSetErrorHandler(xtools::IgnoreErrors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  TimeOneStart(display, title, argv + 3);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) times.push_back(TimeOneStart(display, title, argv + 3));
  std::printf("%s\n", xtools::Summary(times).c_str());
  return 0;
}
