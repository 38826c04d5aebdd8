// xmeasure: times Velkaro against three floors on an X display that has no
// window manager, and prints tables of medians.
//
//   xmeasure [--no-pastes] RUNS SMALL_TEXT LARGE_TEXT VELKARO XLIB_WINDOW
//            BARE_WINDOW TEXTS_WINDOW [EARLIER_VELKARO NAME]
//
// The floors are a window straight through Xlib (title "xlib"), an empty Qt
// window ("bare") and a Qt window with Velkaro's texts ("texts"), all of
// Velkaro's size and place. An earlier build of Velkaro, if given, is
// measured alongside under NAME, so that a change is judged in one run.
// --no-pastes leaves out the memory of pasting, which takes minutes.
// It watches the root window for the mapping of top-level windows, so every
// time is taken from the X server's own notification rather than from polling
// with a tool; it clicks and types through XTest, as a person would. The
// CLIPBOARD selection must hold about 1 MB of coordinate lines (bench/run
// serves it with xclip) for the large-text measurement. For the memory of
// pasting, the helper then serves the two files SMALL_TEXT and LARGE_TEXT as
// the CLIPBOARD selection itself.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "XTools.h"

extern char** environ;

namespace {

using xtools::Fail;
using xtools::IgnoreErrors;
using xtools::Median;
using xtools::NowMs;
using xtools::Summary;
using xtools::Title;

// Both the window and every answer of the area button wait this long on
// purpose; the program's own cost is what remains.
constexpr double kPauseMs = 200;
// Anything that should happen and has not after this long is a failure.
constexpr double kDeadlineMs = 20000;

struct Program {
  const char* path;
  std::string title;  // of its main window
  bool is_velkaro;    // or a floor
  std::string name;   // in the tables
};

Display* display;
Window root;

class ClipboardServer;
// While the helper owns the CLIPBOARD selection, every wait also answers
// requests for it: a program that pastes waits for the answer, up to 5 s in
// Qt's case, and a helper that did not answer would time that instead.
ClipboardServer* serving = nullptr;
bool ServeClipboard(const XEvent& event);
void ServePendingClipboardEvents();

// The pause between two looks in a poll loop; every such loop has a deadline.
void PauseMs(int milliseconds) {
  if (!serving) {
    poll(nullptr, 0, milliseconds);
    return;
  }
  const double end = NowMs() + milliseconds;
  for (double left = milliseconds; left > 0; left = end - NowMs()) {
    ServePendingClipboardEvents();
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left) + 1);
  }
  ServePendingClipboardEvents();
}

// Reads X events until `match` accepts one and returns the moment that event
// was read; the events it passes over are of no interest.
template <class Match>
double WaitForEvent(Match match, const std::string& what, double deadline_ms = kDeadlineMs) {
  const double end = NowMs() + deadline_ms;
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      const double read_at = NowMs();
      if (ServeClipboard(event)) continue;
      if (match(event)) return read_at;
    }
    const double left = end - NowMs();
    if (left <= 0) Fail("timed out waiting for " + what);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left) + 1);
  }
}

struct Mapped {
  Window window;
  double at_ms;
};

// Waits for a top-level window with this title to be mapped. Without a window
// manager a top-level window is a child of the root, whose SubstructureNotify
// reports its mapping.
Mapped WaitForMap(const std::string& title) {
  Mapped mapped{};
  mapped.at_ms = WaitForEvent(
      [&](const XEvent& event) {
        if (event.type != MapNotify || Title(display, event.xmap.window) != title) return false;
        mapped.window = event.xmap.window;
        return true;
      },
      "the window '" + title + "'");
  return mapped;
}

void WaitForUnmap(Window window) {
  WaitForEvent(
      [&](const XEvent& event) {
        return (event.type == UnmapNotify && event.xunmap.window == window) ||
               (event.type == DestroyNotify && event.xdestroywindow.window == window);
      },
      "a window to close");
}

// Forgets every event so far, so that a wait sees only what follows.
void ForgetEvents() { XSync(display, True); }

// Starts the program with the helper's environment, which bench/run has made
// the same for both programs.
pid_t Start(const char* path) {
  char* argv[] = {const_cast<char*>(path), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0)
    Fail(std::string("cannot start ") + path);
  return pid;
}

// Waits for the program to end; one that does not is killed, and the run fails.
int WaitForExit(pid_t pid) {
  const double end = NowMs() + kDeadlineMs;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (NowMs() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      Fail("a program did not end");
    }
    PauseMs(5);
  }
  return status;
}

// The processor time the program's main thread, where Qt draws and lays out,
// has used so far; the kernel counts it in nanoseconds.
double CpuMs(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds;
  if (!(schedstat >> nanoseconds)) Fail("cannot read a program's processor time");
  return nanoseconds / 1e6;
}

// Waits until the program has settled: under 2 ms of processor time in 100 ms,
// which a blinking text cursor stays well below, but drawing, reading the
// clipboard or laying out text does not.
void WaitForIdle(pid_t pid) {
  const double end = NowMs() + 6 * kDeadlineMs;
  double before = CpuMs(pid);
  for (;;) {
    PauseMs(100);
    const double after = CpuMs(pid);
    if (after - before < 2) return;
    if (NowMs() > end) Fail("a program kept busy");
    before = after;
  }
}

// A field of /proc/PID/status in kB, such as VmHWM (the peak resident size).
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  Fail("no " + field + " for a program");
}

// Keys go to the window with the X input focus: without a window manager Qt
// gives it to its new window itself, a moment after mapping it.
void WaitForFocus(Window window) {
  const double end = NowMs() + kDeadlineMs;
  for (;;) {
    Window focus;
    int revert;
    XGetInputFocus(display, &focus, &revert);
    if (focus == window) return;
    if (NowMs() > end) Fail("timed out waiting for a window to take the focus");
    PauseMs(5);
  }
}

// Presses and releases a key, with Ctrl held down if asked.
void Key(KeySym key, bool with_control = false) {
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode code = XKeysymToKeycode(display, key);
  if (with_control) XTestFakeKeyEvent(display, control, True, 0);
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  if (with_control) XTestFakeKeyEvent(display, control, False, 0);
  XFlush(display);
}

// Puts the pointer at x, y of the window's client area.
void MovePointer(Window window, int x, int y) {
  int screen_x, screen_y;
  Window child;
  XTranslateCoordinates(display, window, root, x, y, &screen_x, &screen_y, &child);
  XTestFakeMotionEvent(display, -1, screen_x, screen_y, 0);
  XSync(display, False);
}

// A left click where the pointer is. Press and release leave in one flush, so
// the moment before the call is the moment of the click.
void Click() {
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XFlush(display);
}

// Ends a floor, which has no way out of its own, by SIGTERM.
void EndFloor(pid_t pid) {
  kill(pid, SIGTERM);
  WaitForExit(pid);
}

// Clicks the area button `runs` times: each time from the click to the mapping
// of the message box, less the pause, then Return to dismiss the box.
std::vector<double> TimeAreaButton(pid_t pid, Window main_window, int runs) {
  MovePointer(main_window, 262, 102);
  WaitForIdle(pid);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    ForgetEvents();
    const double clicked = NowMs();
    Click();
    const Mapped box = WaitForMap("velkaro");
    times.push_back(box.at_ms - clicked - kPauseMs);
    WaitForFocus(box.window);
    Key(XK_Return);
    WaitForUnmap(box.window);
    WaitForIdle(pid);
  }
  return times;
}

// Ends Velkaro with a click on its close button (关闭程序), since after a
// click on the area button the focus is no longer on the close button.
void EndWithCloseButton(pid_t pid, Window main_window) {
  MovePointer(main_window, 265, 160);
  Click();
  const int status = WaitForExit(pid);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) Fail("Velkaro did not end with status 0");
}

// Serves a text as the CLIPBOARD selection, as xclip does, but in the helper
// itself, so that it sees the moment a program asks for the text: the sign
// that a paste has begun. A text larger than one chunk goes in pieces (the
// ICCCM's INCR protocol), since one property may not exceed the X server's
// largest request; the program deletes each piece once read, which asks for
// the next.
class ClipboardServer {
 public:
  ClipboardServer()
      : owner_(XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)),  // never mapped
        clipboard_(XInternAtom(display, "CLIPBOARD", False)),
        targets_(XInternAtom(display, "TARGETS", False)),
        utf8_string_(XInternAtom(display, "UTF8_STRING", False)),
        incr_(XInternAtom(display, "INCR", False)) {}
  ~ClipboardServer() { XDestroyWindow(display, owner_); }

  // From now on the selection is `text`; a program that had the previous
  // owner's list of formats is told of the change and asks again.
  void Serve(std::string text) {
    text_ = std::move(text);
    transfers_.clear();
    XSetSelectionOwner(display, clipboard_, owner_, CurrentTime);
    if (XGetSelectionOwner(display, clipboard_) != owner_)
      Fail("cannot own the CLIPBOARD selection");
  }

  // How many times a program has asked for the text itself.
  int Requests() const { return requests_; }

  // Whether the event belongs to serving the selection. It reads no more
  // than the event, as an XCheckIfEvent predicate must.
  bool Concerns(const XEvent& event) const {
    if (event.type == SelectionRequest) return event.xselectionrequest.owner == owner_;
    if (event.type == SelectionClear) return event.xselectionclear.window == owner_;
    if (event.type != PropertyNotify || event.xproperty.state != PropertyDelete) return false;
    for (const Transfer& transfer : transfers_)
      if (transfer.requestor == event.xproperty.window && transfer.property == event.xproperty.atom)
        return true;
    return false;
  }

  void Handle(const XEvent& event) {
    if (event.type == SelectionClear) Fail("another program took the CLIPBOARD selection");
    if (event.type == SelectionRequest) {
      Answer(event.xselectionrequest);
    } else {
      NextChunk(event.xproperty);
    }
    XFlush(display);
  }

 private:
  static constexpr size_t kChunk = 256 * 1024;

  struct Transfer {
    Window requestor;
    Atom property;
    size_t offset;  // of the next piece in the text
    bool ended;     // the empty piece that ends it has been written
  };

  void Answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Clients older than the ICCCM name no property: the target is the one.
    reply.property = request.property == None ? request.target : request.property;
    if (request.target == targets_) {
      const Atom formats[] = {targets_, utf8_string_};
      XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(formats), 2);
    } else if (request.target == utf8_string_) {
      ++requests_;
      if (text_.size() <= kChunk) {
        XChangeProperty(display, request.requestor, reply.property, utf8_string_, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text_.data()),
                        static_cast<int>(text_.size()));
      } else {
        // The requestor's deletion of each piece is the cue for the next one.
        XSelectInput(display, request.requestor, PropertyChangeMask);
        const long size = static_cast<long>(text_.size());
        XChangeProperty(display, request.requestor, reply.property, incr_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers_.push_back({request.requestor, reply.property, 0, false});
      }
    } else {
      reply.property = None;  // no other format is offered
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  }

  void NextChunk(const XPropertyEvent& deleted) {
    for (auto transfer = transfers_.begin(); transfer != transfers_.end(); ++transfer) {
      if (transfer->requestor != deleted.window || transfer->property != deleted.atom) continue;
      if (transfer->ended) {
        transfers_.erase(transfer);
        return;
      }
      const size_t size = std::min(kChunk, text_.size() - transfer->offset);
      XChangeProperty(display, deleted.window, deleted.atom, utf8_string_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text_.data() + transfer->offset),
                      static_cast<int>(size));
      transfer->offset += size;
      transfer->ended = size == 0;
      return;
    }
  }

  Window owner_;
  Atom clipboard_, targets_, utf8_string_, incr_;
  std::string text_;
  std::vector<Transfer> transfers_;
  int requests_ = 0;
};

Bool ConcernsClipboard(Display*, XEvent* event, XPointer) {
  return serving && serving->Concerns(*event);
}

bool ServeClipboard(const XEvent& event) {
  if (!serving || !serving->Concerns(event)) return false;
  serving->Handle(event);
  return true;
}

// Answers the requests for the selection that have come, and leaves every
// other event where it is for the waits that look for it.
void ServePendingClipboardEvents() {
  XEvent event;
  while (XCheckIfEvent(display, &event, ConcernsClipboard, nullptr)) serving->Handle(event);
}

// A paste of a large text can take the program many seconds.
constexpr double kPasteDeadlineMs = 6 * kDeadlineMs;

// Sends the window a _NET_WM_PING and waits for the program's answer. Qt
// answers it in its main thread, from its event loop, so the answer comes
// only once whatever that thread was doing when the ping arrived is over.
void Ping(Window window) {
  static long token = 0;
  ++token;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = token;  // the timestamp field, which the answer repeats
  event.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  WaitForEvent(
      [&](const XEvent& answer) {
        return answer.type == ClientMessage && answer.xclient.window == root &&
               answer.xclient.message_type == protocols &&
               answer.xclient.data.l[0] == static_cast<long>(ping) &&
               answer.xclient.data.l[1] == token;
      },
      "the program to answer a ping", kPasteDeadlineMs);
}

struct PasteRun {
  long before_kb;                // VmHWM with the window up and idle, before pasting
  std::vector<long> peak_kb;     // VmHWM after each paste
  std::vector<double> paste_ms;  // each paste, from Ctrl+A to the program idle again
};

// One Velkaro: a click in the text box, then `pastes` times Ctrl+A and Ctrl+V
// of the text the helper serves, reading the peak resident size after each.
PasteRun MeasurePastes(const Program& velkaro, const ClipboardServer& server, int pastes) {
  ForgetEvents();  // no paste is under way, so no request for the text is lost
  const pid_t pid = Start(velkaro.path);
  const Mapped window = WaitForMap(velkaro.title);
  WaitForFocus(window.window);
  MovePointer(window.window, 100, 130);
  Click();
  WaitForIdle(pid);
  PasteRun run{StatusKb(pid, "VmHWM"), {}, {}};
  for (int paste = 0; paste < pastes; ++paste) {
    const int requests = server.Requests();
    const double started = NowMs();
    Key(XK_a, true);
    Key(XK_v, true);
    // Qt asks for the text from within its handling of Ctrl+V and inserts it
    // in the same call, on the main thread; a ping sent after the request
    // is answered only after that call. What Qt leaves for later (laying out
    // and drawing what shows) is over once the program is idle.
    for (const double end = NowMs() + kDeadlineMs; server.Requests() == requests;) {
      if (NowMs() > end) Fail("Velkaro did not ask for the pasted text");
      PauseMs(5);
    }
    Ping(window.window);
    WaitForIdle(pid);
    run.paste_ms.push_back(NowMs() - started);
    run.peak_kb.push_back(StatusKb(pid, "VmHWM"));
  }
  EndWithCloseButton(pid, window.window);
  return run;
}

std::string ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const char* Verdict(bool met) { return met ? "met" : "**not met**"; }

struct StartRun {
  double map_ms;
  long peak_kb;
  long anonymous_kb;      // the part no other process can share: heap and such
  double first_click_ms;  // Velkaro's: its first answer, which builds the first box
};

// One start: exec to the mapping of the main window, then the peak resident
// size once the window is drawn and the program idle. Then Velkaro's first
// answer to the area button, less the pause, before it is ended.
StartRun StartOnce(const Program& program) {
  ForgetEvents();
  const double started = NowMs();
  const pid_t pid = Start(program.path);
  const Mapped window = WaitForMap(program.title);
  WaitForIdle(pid);
  // The comparison is fair only between windows of the same size.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window.window, &attributes) || attributes.width != 345 ||
      attributes.height != 322)
    Fail("the window '" + program.title + "' is not 345x322");
  const long peak_kb = StatusKb(pid, "VmHWM");
  const long anonymous_kb = StatusKb(pid, "RssAnon");
  if (!program.is_velkaro) {
    EndFloor(pid);
    return {window.at_ms - started, peak_kb, anonymous_kb, 0};
  }
  WaitForFocus(window.window);
  const double first_click_ms = TimeAreaButton(pid, window.window, 1).front();
  EndWithCloseButton(pid, window.window);
  return {window.at_ms - started, peak_kb, anonymous_kb, first_click_ms};
}

// One Velkaro's answers to the area button: with the text its window opens
// with, then in a second Velkaro with about 1 MB pasted from the CLIPBOARD
// selection into the text box (click in it, Ctrl+A, Ctrl+V). The paste is
// over when the text has arrived (the program has grown by several MB) and
// the program is idle again.
struct AreaButtonRuns {
  std::vector<double> sample_text, large_text;
  double paste_wall_ms, paste_cpu_ms;
  long rss_before_kb, rss_after_kb;
};

AreaButtonRuns MeasureAreaButton(const Program& velkaro, int runs) {
  AreaButtonRuns result{};
  ForgetEvents();
  pid_t pid = Start(velkaro.path);
  Mapped main_window = WaitForMap(velkaro.title);
  WaitForFocus(main_window.window);
  result.sample_text = TimeAreaButton(pid, main_window.window, runs);
  EndWithCloseButton(pid, main_window.window);

  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  for (const double end = NowMs() + kDeadlineMs; XGetSelectionOwner(display, clipboard) == None;) {
    if (NowMs() > end) Fail("nobody serves the CLIPBOARD selection");
    PauseMs(5);
  }
  ForgetEvents();
  pid = Start(velkaro.path);
  main_window = WaitForMap(velkaro.title);
  WaitForFocus(main_window.window);
  MovePointer(main_window.window, 100, 130);
  Click();
  WaitForIdle(pid);
  result.rss_before_kb = StatusKb(pid, "VmRSS");
  const double cpu_before = CpuMs(pid);
  const double paste_started = NowMs();
  Key(XK_a, true);
  Key(XK_v, true);
  for (const double end = NowMs() + kDeadlineMs;
       StatusKb(pid, "VmRSS") < result.rss_before_kb + 4096;) {
    if (NowMs() > end) Fail("the pasted text did not arrive");
    PauseMs(5);
  }
  WaitForIdle(pid);
  result.paste_wall_ms = NowMs() - paste_started;
  result.paste_cpu_ms = CpuMs(pid) - cpu_before;
  result.rss_after_kb = StatusKb(pid, "VmRSS");
  result.large_text = TimeAreaButton(pid, main_window.window, runs);
  EndWithCloseButton(pid, main_window.window);
  return result;
}

// Every start of one program: exec to mapped, the peak resident size, and
// the part of it that is the program's own.
struct Starts {
  std::vector<double> map_ms, peak_mib, anonymous_mib, first_click_ms;
  void Add(const StartRun& run) {
    map_ms.push_back(run.map_ms);
    first_click_ms.push_back(run.first_click_ms);
    peak_mib.push_back(run.peak_kb / 1024.0);
    anonymous_mib.push_back(run.anonymous_kb / 1024.0);
  }
};

constexpr char kUsage[] =
    "usage: xmeasure [--no-pastes] RUNS SMALL_TEXT LARGE_TEXT VELKARO XLIB_WINDOW BARE_WINDOW "
    "TEXTS_WINDOW [EARLIER_VELKARO NAME]";

}  // namespace

int main(int argc, char** argv) {
  const bool pastes = !(argc > 1 && std::string(argv[1]) == "--no-pastes");
  if (!pastes) --argc, ++argv;
  if (argc != 8 && argc != 10) Fail(kUsage);
  const int runs = std::atoi(argv[1]);
  if (runs < 1) Fail("RUNS must be at least 1");
  const char* small_text_file = argv[2];
  const char* large_text_file = argv[3];
  const Program velkaro{argv[4], "Velkaro v1.0", true, "velkaro"};
  // The floors: no toolkit at all; Qt, no text; Qt with Velkaro's texts.
  const std::vector<Program> floors = {{argv[5], "xlib", false, "raw Xlib window"},
                                       {argv[6], "bare", false, "bare Qt window"},
                                       {argv[7], "texts", false, "Qt window with the same texts"}};
  const Program& bare = floors[1];
  const Program& texts = floors[2];
  // Velkaro as it was, to measure a change against in the same run.
  std::vector<Program> velkaros;
  if (argc == 10) velkaros.push_back({argv[8], "Velkaro v1.0", true, argv[9]});
  velkaros.push_back(velkaro);

  display = XOpenDisplay(nullptr);
  if (!display) Fail("cannot open the display");
  int xtest_event, xtest_error, xtest_major, xtest_minor;
  if (!XTestQueryExtension(display, &xtest_event, &xtest_error, &xtest_major, &xtest_minor))
    Fail("the X server has no XTest");
  XSetErrorHandler(IgnoreErrors);
  root = DefaultRootWindow(display);
  // Substructure: the mapping of top-level windows. Structure: Qt sends its
  // answer to a ping to the root window with this mask.
  XSelectInput(display, root, SubstructureNotifyMask | StructureNotifyMask);

  // 1 and 3: starts, the programs taking turns so that a slow moment of the
  // machine hurts all alike. One start of each first fills the page cache
  // and is not counted.
  std::vector<const Program*> starting;
  for (const Program& program : floors) starting.push_back(&program);
  for (const Program& program : velkaros) starting.push_back(&program);
  std::vector<Starts> starts(starting.size());
  for (const Program* program : starting) StartOnce(*program);
  for (int run = 0; run < runs; ++run)
    for (size_t i = 0; i < starting.size(); ++i) starts[i].Add(StartOnce(*starting[i]));
  std::fprintf(stderr, "starts: done\n");

  // 2: the area button, for each Velkaro.
  std::vector<AreaButtonRuns> answers;
  for (const Program& program : velkaros) {
    answers.push_back(MeasureAreaButton(program, runs));
    std::fprintf(stderr, "area button of %s: done\n", program.name.c_str());
  }

  // 4: the peak resident size after pasting the small text once, and the
  // large one five times in a row, each Velkaro fresh. The helper serves the
  // texts itself from here on (xclip, losing the selection, ends). The peak
  // does not vary from run to run as times do, so three runs are enough.
  const std::string small_text = pastes ? ReadFile(small_text_file) : std::string();
  const std::string large_text = pastes ? ReadFile(large_text_file) : std::string();
  constexpr int kRepeats = 5;
  const int memory_runs = pastes ? std::min(runs, 3) : 0;
  std::vector<PasteRun> small_runs, large_runs;
  if (pastes) {
    ClipboardServer server;  // its window goes before the display connection does
    serving = &server;
    for (int run = 0; run < memory_runs; ++run) {
      server.Serve(small_text);
      small_runs.push_back(MeasurePastes(velkaro, server, 1));
      server.Serve(large_text);
      large_runs.push_back(MeasurePastes(velkaro, server, kRepeats));
      std::fprintf(stderr, "pastes: run %d of %d done\n", run + 1, memory_runs);
    }
    serving = nullptr;
  }

  // The tables, in Markdown: each cell is the median, then min..max over the runs.
  std::printf("\n%d runs each, on Xvfb without a window manager; median (min..max).\n\n", runs);
  std::printf(
      "| program | 1. exec -> window mapped (ms) | 3. peak resident, VmHWM (MiB) "
      "| 3. of it anonymous, RssAnon (MiB) |\n");
  std::printf("|---|---|---|---|\n");
  for (size_t i = 0; i < starting.size(); ++i)
    std::printf("| %s | %s | %s | %s |\n", starting[i]->name.c_str(),
                Summary(starts[i].map_ms).c_str(), Summary(starts[i].peak_mib).c_str(),
                Summary(starts[i].anonymous_mib).c_str());

  const auto starts_of = [&](const Program& program) -> const Starts& {
    return starts[std::find(starting.begin(), starting.end(), &program) - starting.begin()];
  };
  char result[64];
  std::printf("\n| measurement | program | result | target | |\n");
  std::printf("|---|---|---|---|---|\n");
  for (size_t v = 0; v < velkaros.size(); ++v) {
    const Program& program = velkaros[v];
    const Starts& own = starts_of(program);
    // Against each floor plus the pause the program makes on purpose.
    // The raw window's target leaves the toolkit's own start nowhere to go
    // but into the pause.
    for (const Program& floor : floors) {
      const double ratio = Median(own.map_ms) / (Median(starts_of(floor).map_ms) + kPauseMs);
      const double target = &floor == &bare ? 1.05 : &floor == &texts ? 1.02 : 1.03;
      std::snprintf(result, sizeof result, "%.3f", ratio);
      char target_text[16];
      std::snprintf(target_text, sizeof target_text, "<= %.2f", target);
      std::printf("| 1. exec -> mapped, over (%s + 200 ms) | %s | %s | %s | %s |\n",
                  floor.name.c_str(), program.name.c_str(), result, target_text,
                  Verdict(ratio <= target));
    }
    for (const Program* floor : {&bare, &texts}) {
      const double ratio = Median(own.peak_mib) / Median(starts_of(*floor).peak_mib);
      std::snprintf(result, sizeof result, "%.3f", ratio);
      std::printf("| 3. VmHWM, over the %s | %s | %s | %s | %s |\n", floor->name.c_str(),
                  program.name.c_str(), result, floor == &texts ? "<= 1.10" : "",
                  floor == &texts ? Verdict(ratio <= 1.10) : "");
    }
    std::printf(
        "| 2. click 计算面积 -> box mapped, less 200 ms, sample text (ms) | %s | %s | <= 20 "
        "| %s |\n",
        program.name.c_str(), Summary(answers[v].sample_text).c_str(),
        Verdict(Median(answers[v].sample_text) <= 20));
    std::printf("| 2. the same with 1 MB of text (ms) | %s | %s | <= 100 | %s |\n",
                program.name.c_str(), Summary(answers[v].large_text).c_str(),
                Verdict(Median(answers[v].large_text) <= 100));
    std::printf("| 2. the first click of each start, sample text (ms) | %s | %s | <= 20 | %s |\n",
                program.name.c_str(), Summary(own.first_click_ms).c_str(),
                Verdict(Median(own.first_click_ms) <= 20));
  }

  if (pastes) {
    // Growth of the peak over the text's size in bytes (UTF-8, as pasted).
    const auto growth_ratio = [](long before_kb, long after_kb, const std::string& text) {
      return (after_kb - before_kb) * 1024.0 / static_cast<double>(text.size());
    };
    const auto mib = [](long kb) { return kb / 1024.0; };
    std::vector<double> small_peak, small_ratio, one_peak, one_ratio, all_peak, all_ratio,
        repeat_growth;
    for (const PasteRun& run : small_runs) {
      small_peak.push_back(mib(run.peak_kb.front()));
      small_ratio.push_back(growth_ratio(run.before_kb, run.peak_kb.front(), small_text));
    }
    for (const PasteRun& run : large_runs) {
      one_peak.push_back(mib(run.peak_kb.front()));
      one_ratio.push_back(growth_ratio(run.before_kb, run.peak_kb.front(), large_text));
      all_peak.push_back(mib(run.peak_kb.back()));
      all_ratio.push_back(growth_ratio(run.before_kb, run.peak_kb.back(), large_text));
      // Pastes 2 to 5 are the same edit (the large text replaced by itself),
      // so whatever they add to the peak is kept from one paste to the next.
      repeat_growth.push_back(growth_ratio(run.peak_kb[1], run.peak_kb.back(), large_text));
    }
    const auto paste_row = [&](const char* what, const std::vector<double>& peak,
                               const std::vector<double>& ratio) {
      std::snprintf(result, sizeof result, "growth %.1fx the text", Median(ratio));
      std::printf("| 4. %s | %s | | %s | <= 20x | %s |\n", what, Summary(peak).c_str(), result,
                  Verdict(Median(ratio) <= 20));
    };
    paste_row("peak resident memory, VmHWM, after pasting 1 MB (MiB)", small_peak, small_ratio);
    paste_row("the same after pasting 8 MB (MiB)", one_peak, one_ratio);
    paste_row("the same after pasting 8 MB 5 times (MiB)", all_peak, all_ratio);
    std::snprintf(result, sizeof result, "%.2fx the text", Median(repeat_growth));
    std::printf("| 4. growth of the peak from paste 2 to paste 5 of 8 MB | | | %s | <= 1x | %s |\n",
                result, Verdict(Median(repeat_growth) <= 1));
    std::printf(
        "\nThe texts: %zu and %zu bytes. Peak resident size before pasting, then after each "
        "paste (MiB), and the time of each paste until idle (ms), in each of %d runs:\n",
        small_text.size(), large_text.size(), memory_runs);
    for (int run = 0; run < memory_runs; ++run) {
      for (const PasteRun* paste_run : {&small_runs[run], &large_runs[run]}) {
        std::printf("- %s: %.1f ->", paste_run == &small_runs[run] ? "1 MB" : "8 MB",
                    mib(paste_run->before_kb));
        for (const long kb : paste_run->peak_kb) std::printf(" %.1f", mib(kb));
        std::printf(" MiB;");
        for (const double ms : paste_run->paste_ms) std::printf(" %.0f", ms);
        std::printf(" ms\n");
      }
    }
  }
  for (size_t v = 0; v < velkaros.size(); ++v) {
    const AreaButtonRuns& answer = answers[v];
    std::printf(
        "\n%s: the first click on the area button took %.1f ms (sample text) and %.1f ms "
        "(1 MB). The 1 MB paste itself: %.0f ms until idle, %.0f ms of main-thread processor "
        "time; resident size %.1f -> %.1f MiB.\n",
        velkaros[v].name.c_str(), answer.sample_text.front(), answer.large_text.front(),
        answer.paste_wall_ms, answer.paste_cpu_ms, answer.rss_before_kb / 1024.0,
        answer.rss_after_kb / 1024.0);
  }
  XCloseDisplay(display);
  return 0;
}
