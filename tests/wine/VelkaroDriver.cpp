// Drives the real Velkaro.exe from the Windows side, as a user at the keyboard
// and mouse would, and checks what the user sees: windows, texts, focus and
// the message box, read from the windows themselves.
//
//   velkaro_driver CASE PATH-TO-Velkaro.exe
//
// Every case starts the program afresh. Exit status 0 when every check held.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

namespace {

constexpr auto kDeadline = std::chrono::seconds(10);
const wchar_t kMainCaption[] = L"Velkaro v1.0";
const wchar_t kTitle[] = L"Velkaro";  // the application title, from Velkaro.exe
const wchar_t kResult[] = L"计算结果: 1125.0 平方米";
const wchar_t kRejected[] = L"请输入正确的能构成闭合形状的gps数据";
const wchar_t kSample[] =
    L"11429.3266，3703.6402\r\n11429.1902，3703.3349\r\n11429.3166，3703.6503\r\n"
    L"11429.1229，3703.3325\r\n11429.3166，3703.6404\r\n11429.1905，3703.3327\r\n"
    L"11429.3266，3703.6408\r\n11429.1925，3703.3328\r\n11429.4264，3703.6405\r\n"
    L"11429.1921，3703.3322\r\n11429.3224，3703.6401\r\n";

int failures = 0;

std::string Utf8(const std::wstring& text) {
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), length, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(length > 0 ? length - 1 : 0));
  return utf8;
}

void Check(bool condition, const std::string& what) {
  std::printf("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!condition) ++failures;
}

void CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
  Check(actual == expected, actual == expected ? what + " as expected"
                                               : what + " is \"" + Utf8(expected) + "\", found \"" +
                                                     Utf8(actual) + "\"");
}

// Polls the condition until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The messages, unlike GetWindowText, read the controls of another process.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1,
                    L'\0');
  const LRESULT length =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// An enumeration's callback is a Windows calling convention's (CALLBACK,
// stdcall on x86), which a lambda cannot be.
BOOL CALLBACK AddChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, AddChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND ChildWithText(HWND parent, const std::wstring& window_class, const std::wstring& text) {
  for (HWND child : ChildrenOf(parent))
    if (lstrcmpiW(ClassOf(child).c_str(), window_class.c_str()) == 0 && TextOf(child) == text)
      return child;
  return nullptr;
}

HWND ChildOfClass(HWND parent, const std::wstring& window_class) {
  for (HWND child : ChildrenOf(parent))
    if (lstrcmpiW(ClassOf(child).c_str(), window_class.c_str()) == 0) return child;
  return nullptr;
}

RECT ClientRectOf(HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// A message box stands centred on the screen, to the pixel that halving an
// odd size leaves.
void CheckCentredOnScreen(HWND box) {
  RECT frame;
  GetWindowRect(box, &frame);
  const int dx = (frame.left + frame.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
  const int dy = (frame.top + frame.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
  Check(std::abs(dx) <= 1 && std::abs(dy) <= 1,
        "the box is centred on the screen (" + Describe(frame) + ")");
}

void SendKeys(std::initializer_list<WORD> chord) {
  std::vector<INPUT> inputs;
  for (WORD key : chord) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto it = chord.end(); it != chord.begin();) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *--it;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Every event of the click carries the position, so that the button goes
// down where the pointer is sent, whenever the pointer's move arrives.
void ClickScreen(POINT point) {
  const LONG x = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  const LONG y = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  INPUT inputs[3] = {};
  const DWORD flags[3] = {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
  for (int i = 0; i < 3; ++i) {
    inputs[i].type = INPUT_MOUSE;
    inputs[i].mi.dx = x;
    inputs[i].mi.dy = y;
    inputs[i].mi.dwFlags = flags[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  }
  SendInput(3, inputs, sizeof(INPUT));
}

void ClickCentreOf(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  ClickScreen(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

// The program, started for one case and ended with it.
class Program {
 public:
  explicit Program(const char* path) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string command = std::string("\"") + path + "\"";
    started_ = CreateProcessA(path, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process_) != 0;
    Check(started_, std::string("Velkaro.exe starts from ") + path);
    if (!started_) return;
    WaitFor([this] {
      window_ = FindWindowW(L"TForm1", kMainCaption);
      return window_ && IsWindowVisible(window_);
    });
    FILETIME now, created, exited, kernel, user;
    GetSystemTimeAsFileTime(&now);
    if (GetProcessTimes(process_.hProcess, &created, &exited, &kernel, &user))
      shown_after_ms_ = static_cast<long long>((Ticks(now) - Ticks(created)) / 10000);
    Check(window_ != nullptr, "the main window appears");
    Check(WaitFor([this] { return GetForegroundWindow() == window_; }),
          "the main window comes to the front");
  }

  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  HWND Window() const { return window_; }
  // How long after the process was created its window was seen, or -1.
  long long ShownAfterMs() const { return shown_after_ms_; }
  DWORD ProcessId() const { return process_.dwProcessId; }

  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(process_.dwThreadId, &info);
    return info.hwndFocus;
  }

  HWND Control(const wchar_t* window_class, const wchar_t* text) const {
    return ChildWithText(window_, window_class, text);
  }
  HWND Memo() const { return ChildOfClass(window_, L"Edit"); }

  // The message box of this program, once it is visible.
  HWND MessageBoxWindow() const {
    HWND box = FindWindowW(L"#32770", kTitle);
    DWORD owner_process = 0;
    if (box) GetWindowThreadProcessId(box, &owner_process);
    return box && IsWindowVisible(box) && owner_process == process_.dwProcessId ? box : nullptr;
  }

  // Waits for the message box, reads it, dismisses it with the key, and
  // returns its text; also checks how soon it came after `since`.
  std::wstring AnswerOfMessageBox(std::chrono::steady_clock::time_point since, WORD dismiss_key) {
    HWND box = nullptr;
    const bool shown = WaitFor([&] { return (box = MessageBoxWindow()) != nullptr; });
    const auto after = std::chrono::steady_clock::now() - since;
    Check(shown, "a message box appears");
    if (!shown) return {};
    Check(after >= std::chrono::milliseconds(200),
          "the box comes no sooner than 200 ms after the click (" +
              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(after).count()) +
              " ms)");
    const std::wstring text = TextOf(GetDlgItem(box, 0xFFFF));
    WaitFor([box] { return GetForegroundWindow() == box; });
    SendKeys({dismiss_key});
    Check(WaitFor([this] { return MessageBoxWindow() == nullptr; }), "the box goes with its key");
    Check(WaitFor([this] { return IsWindowEnabled(window_) && GetForegroundWindow() == window_; }),
          "the window is active again");
    return text;
  }

  bool Exited(DWORD* code) const {
    if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(process_.hProcess, code);
    return true;
  }

  void CheckEndsWithStatus0(const std::string& how) const {
    DWORD code = 99;
    const bool exited = Exited(&code);
    Check(exited && code == 0, how + " ends the program with status 0 (status " +
                                   (exited ? std::to_string(code) : std::string("still running")) +
                                   ")");
  }

 private:
  static unsigned long long Ticks(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  }

  bool started_ = false;
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  long long shown_after_ms_ = -1;
};

void CaseWindow(const char* program_path) {
  Program program(program_path);
  HWND window = program.Window();
  if (!window) return;
  RECT outer;
  GetWindowRect(window, &outer);
  Check(Describe(outer) == "263,180 345x322",
        "outer rectangle 263,180 345x322 (" + Describe(outer) + ")");
  CheckText(TextOf(window), kMainCaption, "the caption");

  struct Expected {
    const wchar_t* window_class;
    const wchar_t* text;
    int left, top, width, height;  // width 0: sized to its text
  };
  const Expected controls[] = {
      {L"Static", L"经度  ", 40, 24, 0, 0},
      {L"Static", L"纬度  ", 112, 24, 0, 0},
      {L"Edit", kSample, 24, 56, 169, 161},
      {L"Static", L"仅支持计算平面       ", 208, 64, 0, 0},
      {L"Button", L"计算面积", 222, 86, 81, 33},
      {L"Button", L"关闭程序", 221, 144, 89, 33},
      {L"Static", L"作者主页:     ", 116, 240, 0, 0},
      {L"Static", L"www.vk.example/GPS", 188, 239, 0, 0},
      {L"Static", L"软件升级     ", 21, 250, 0, 0},
      {L"Static", L"作者电话 :       12345678901           ", 117, 261, 0, 0},
  };
  for (const Expected& e : controls) {
    HWND child = lstrcmpW(e.window_class, L"Edit") == 0
                     ? program.Memo()
                     : ChildWithText(window, e.window_class, e.text);
    if (child && lstrcmpW(e.window_class, L"Edit") == 0)
      CheckText(TextOf(child), e.text, "the text box's text");
    const std::string name = Utf8(e.window_class) + " \"" + Utf8(e.text).substr(0, 24) + "\"";
    Check(child != nullptr, name + " is there");
    if (!child) continue;
    const RECT rect = ClientRectOf(child);
    Check(rect.left == e.left && rect.top == e.top, name + " at " + std::to_string(e.left) + "," +
                                                        std::to_string(e.top) + " (" +
                                                        Describe(rect) + ")");
    if (e.width)
      Check(rect.right - rect.left == e.width && rect.bottom - rect.top == e.height,
            name + " sized " + std::to_string(e.width) + "x" + std::to_string(e.height));
  }

  HWND memo = program.Memo();
  const LONG style = GetWindowLongW(memo, GWL_STYLE);
  Check((style & WS_VSCROLL) && (style & ES_MULTILINE) && !(style & ES_AUTOHSCROLL),
        "the text box has its vertical scroll bar and wraps lines");
  // The limit is a count of characters, 0xFFFFFFFF where none is set, which
  // a 32-bit LRESULT reads as -1.
  Check(static_cast<DWORD>(SendMessageW(memo, EM_GETLIMITTEXT, 0, 0)) >= 0x7FFFFFFE,
        "the text box sets no limit of its own");
  HWND phone = ChildWithText(window, L"Static", L"作者电话 :       12345678901           ");
  HWND short_label = ChildWithText(window, L"Static", L"经度  ");
  if (phone && short_label) {
    const RECT wide = ClientRectOf(phone);
    const RECT narrow = ClientRectOf(short_label);
    Check(wide.right - wide.left > 3 * (narrow.right - narrow.left),
          "labels size themselves to their text");
  }
}

// Whether a length or place measured on screen is the layout's one scaled to
// the density, to within a pixel of the exact value.
bool ScaledWithin1(int actual, int design, int dpi) {
  return std::abs(actual * 96 - design * dpi) <= 96;
}

std::string DescribeScaled(int left, int top, int width, int height, int dpi) {
  char text[96];
  std::snprintf(text, sizeof text, "%g,%g %gx%g", left * dpi / 96.0, top * dpi / 96.0,
                width * dpi / 96.0, height * dpi / 96.0);
  return text;
}

// Measures text as the program should draw it: in the layout's font, at the
// height the layout gives (in pixels at 96 per inch) scaled to the density.
class Measure {
 public:
  Measure(int design_height, bool underline, int dpi)
      : font_(CreateFontW(-MulDiv(design_height, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, underline,
                          FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif")),
        dc_(GetDC(nullptr)),
        previous_(SelectObject(dc_, font_)) {}
  ~Measure() {
    SelectObject(dc_, previous_);
    ReleaseDC(nullptr, dc_);
    DeleteObject(font_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  int Width(const std::wstring& text) const {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  int LineHeight() const {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight;
  }

 private:
  HFONT font_;
  HDC dc_;
  HGDIOBJ previous_;
};

// The density the test's prefix was made with, from run-case's environment.
int ExpectedDensity() {
  const char* value = std::getenv("VELKARO_EXPECTED_DPI");
  return value ? std::atoi(value) : 0;
}

// The window at the prefix's density: as at 96 pixels per inch, every place,
// size and font scaled, nothing cut and no scroll bar.
void CaseScaling(const char* program_path) {
  const int dpi = ExpectedDensity();
  Check(dpi >= 96, "VELKARO_EXPECTED_DPI names the density (" + std::to_string(dpi) + ")");
  if (dpi < 96) return;
  HDC screen = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  Check(system_dpi == dpi,
        "the system's density is " + std::to_string(dpi) + " (" + std::to_string(system_dpi) + ")");
  Program program(program_path);
  HWND window = program.Window();
  if (!window) return;

  RECT outer;
  GetWindowRect(window, &outer);
  Check(ScaledWithin1(outer.left, 263, dpi) && ScaledWithin1(outer.top, 180, dpi) &&
            ScaledWithin1(outer.right - outer.left, 345, dpi) &&
            ScaledWithin1(outer.bottom - outer.top, 322, dpi),
        "outer rectangle " + DescribeScaled(263, 180, 345, 322, dpi) + " within 1 px (" +
            Describe(outer) + ")");
  const LONG window_style = GetWindowLongW(window, GWL_STYLE);
  Check(!(window_style & (WS_HSCROLL | WS_VSCROLL)), "the window shows no scroll bar");
  RECT client;
  GetClientRect(window, &client);

  struct Fixed {
    const wchar_t* window_class;
    const wchar_t* text;
    int left, top, width, height;
  };
  const Fixed fixed[] = {
      {L"Button", L"计算面积", 222, 86, 81, 33},
      {L"Button", L"关闭程序", 221, 144, 89, 33},
      {L"Edit", nullptr, 24, 56, 169, 161},
  };
  for (const Fixed& f : fixed) {
    HWND child = f.text ? program.Control(f.window_class, f.text) : program.Memo();
    const std::string name = Utf8(f.window_class) + (f.text ? " \"" + Utf8(f.text) + "\"" : "");
    Check(child != nullptr, name + " is there");
    if (!child) continue;
    const RECT rect = ClientRectOf(child);
    Check(ScaledWithin1(rect.left, f.left, dpi) && ScaledWithin1(rect.top, f.top, dpi) &&
              ScaledWithin1(rect.right - rect.left, f.width, dpi) &&
              ScaledWithin1(rect.bottom - rect.top, f.height, dpi),
          name + " at " + DescribeScaled(f.left, f.top, f.width, f.height, dpi) + " within 1 px (" +
              Describe(rect) + ")");
  }

  struct Label {
    const wchar_t* text;
    int left, top;
    int font_height;  // in pixels at 96 per inch
    bool underline;
  };
  const Label labels[] = {
      {L"经度  ", 40, 24, 11, false},
      {L"纬度  ", 112, 24, 11, false},
      {L"仅支持计算平面       ", 208, 64, 11, false},
      {L"作者主页:     ", 116, 240, 11, false},
      {L"www.vk.example/GPS", 188, 239, 13, true},
      {L"软件升级     ", 21, 250, 11, false},
      {L"作者电话 :       12345678901           ", 117, 261, 11, false},
  };
  for (const Label& l : labels) {
    HWND child = program.Control(L"Static", l.text);
    const std::string name = "label \"" + Utf8(l.text) + "\"";
    Check(child != nullptr, name + " is there");
    if (!child) continue;
    const RECT rect = ClientRectOf(child);
    const Measure measure(l.font_height, l.underline, dpi);
    const int text_width = measure.Width(l.text);
    const int line_height = measure.LineHeight();
    Check(ScaledWithin1(rect.left, l.left, dpi) && ScaledWithin1(rect.top, l.top, dpi),
          name + " at " + DescribeScaled(l.left, l.top, 0, 0, dpi) + " (" + Describe(rect) + ")");
    Check(rect.right - rect.left >= text_width && rect.bottom - rect.top >= line_height,
          name + " holds its text, " + std::to_string(text_width) + "x" +
              std::to_string(line_height) + " at this density (" + Describe(rect) + ")");
    Check(
        rect.right <= client.right && rect.bottom <= client.bottom,
        name + " lies inside the client area (" + Describe(rect) + " in " + Describe(client) + ")");
  }

  // Eleven lines and the empty one after the last line break: one more would
  // mean that a line wrapped, cut at the box's right edge.
  HWND memo = program.Memo();
  if (memo) {
    const LRESULT lines = SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
    Check(lines == 12,
          "the text box holds its eleven lines unwrapped (" + std::to_string(lines) + " lines)");
    Check(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0) == 0,
          "the text box shows its first line");
    RECT memo_client;
    GetClientRect(memo, &memo_client);
    const Measure measure(11, false, dpi);
    const std::wstring text = TextOf(memo);
    bool all_inside = true;
    std::string cut;
    for (int line = 0; line < 11; ++line) {
      const LRESULT first = SendMessageW(memo, EM_LINEINDEX, line, 0);
      const LRESULT length = SendMessageW(memo, EM_LINELENGTH, first, 0);
      if (first < 0 || length <= 0) {
        all_inside = false;
        cut = "line " + std::to_string(line + 1) + " is missing";
        break;
      }
      const LRESULT last = first + length - 1;
      const LRESULT position = SendMessageW(memo, EM_POSFROMCHAR, last, 0);
      const int right = static_cast<short>(LOWORD(position)) +
                        measure.Width(text.substr(static_cast<std::size_t>(last), 1));
      const int bottom = static_cast<short>(HIWORD(position)) + measure.LineHeight();
      if (position == -1 || right > memo_client.right || bottom > memo_client.bottom) {
        all_inside = false;
        cut = "line " + std::to_string(line + 1) + " ends at " + std::to_string(right) + "," +
              std::to_string(bottom) + " in " + Describe(memo_client);
        break;
      }
    }
    Check(all_inside,
          "the text box shows all eleven lines whole" + (cut.empty() ? "" : " (" + cut + ")"));
  }

  HWND area = program.Control(L"Button", L"计算面积");
  if (!area) return;
  const auto clicked = std::chrono::steady_clock::now();
  ClickCentreOf(area);
  HWND box = nullptr;
  WaitFor([&] { return (box = program.MessageBoxWindow()) != nullptr; });
  if (box) {
    CheckCentredOnScreen(box);
  }
  CheckText(program.AnswerOfMessageBox(clicked, VK_RETURN), kResult, "the box's answer");
}

// The window waits out the 200 ms pause of its creation handler before it
// shows; counted from the process's creation, which comes before it.
void CaseShownAfterThePause(const char* program_path) {
  Program program(program_path);
  if (!program.Window()) return;
  const long long after = program.ShownAfterMs();
  Check(after >= 200, "the window appears no sooner than 200 ms after the program starts (" +
                          std::to_string(after) + " ms)");
}

bool HasScrollBars(HWND window, LONG bars) {
  return (GetWindowLongW(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) == bars;
}

// Made smaller than its controls, the window scrolls over them; made large
// enough again, it shows no scroll bar.
void CaseScrollBars(const char* program_path) {
  Program program(program_path);
  HWND window = program.Window();
  if (!window) return;
  Check(HasScrollBars(window, 0), "no scroll bar at the designed size");
  const struct {
    int width, height;
    LONG bars;
    const char* what;
  } steps[] = {
      // Made narrower only, it stays tall enough for its controls even below a
      // horizontal bar, whatever the height of the desktop's bars and frames
      // (Wine 10's leave too little at the designed height); and so the other
      // way round.
      {200, 450, WS_HSCROLL, "narrower than its controls: a horizontal scroll bar only"},
      {500, 150, WS_VSCROLL, "lower than its controls: a vertical scroll bar only"},
      {200, 150, WS_HSCROLL | WS_VSCROLL, "smaller both ways: both scroll bars"},
      {345, 322, 0, "at its designed size again: no scroll bar"},
  };
  for (const auto& step : steps) {
    SetWindowPos(window, nullptr, 0, 0, step.width, step.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Check(WaitFor([&] { return HasScrollBars(window, step.bars); }), step.what);
  }
}

// What a rectangle of the screen shows: the colour that covers most of it,
// the bounding box of everything else (the text), how many pixels have the
// ink's exact colour, and for each row how many of them it holds.
struct Pixels {
  COLORREF background = CLR_INVALID;
  RECT drawn{0, 0, 0, 0};
  int ink_count = 0;
  std::vector<int> row_counts;
};

Pixels ReadPixels(const RECT& rect, COLORREF ink) {
  Pixels pixels;
  HDC screen = GetDC(nullptr);
  std::vector<COLORREF> colours;
  std::map<COLORREF, int> counts;
  for (int y = rect.top; y < rect.bottom; ++y) {
    int row = 0;
    for (int x = rect.left; x < rect.right; ++x) {
      const COLORREF colour = GetPixel(screen, x, y);
      colours.push_back(colour);
      ++counts[colour];
      row += colour == ink;
    }
    pixels.ink_count += row;
    pixels.row_counts.push_back(row);
  }
  ReleaseDC(nullptr, screen);
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) most = count, pixels.background = colour;
  const int width = rect.right - rect.left;
  pixels.drawn = RECT{rect.right, rect.bottom, rect.left, rect.top};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    if (colours[i] == pixels.background) continue;
    const LONG x = rect.left + static_cast<LONG>(i) % width;
    const LONG y = rect.top + static_cast<LONG>(i) / width;
    pixels.drawn.left = std::min(pixels.drawn.left, x);
    pixels.drawn.top = std::min(pixels.drawn.top, y);
    pixels.drawn.right = std::max(pixels.drawn.right, x + 1);
    pixels.drawn.bottom = std::max(pixels.drawn.bottom, y + 1);
  }
  return pixels;
}

// The two links as the user sees them: blue text on the window's own
// background, the address in 10 point and underlined, 软件升级 in 8 point.
void CaseLinkLook(const char* program_path) {
  Program program(program_path);
  if (!program.Window()) return;
  const COLORREF blue = RGB(0, 0, 255);
  const struct {
    const wchar_t* text;
    int font_height;  // pixels at 96 per inch: 10 and 8 point
    bool underlined;
  } links[] = {{L"www.vk.example/GPS", 13, true}, {L"软件升级     ", 11, false}};
  int ink_heights[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const auto& link = links[i];
    const std::string name = "the link \"" + Utf8(link.text) + "\"";
    HWND label = program.Control(L"Static", link.text);
    Check(label != nullptr, name + " is there");
    if (!label) continue;
    RECT rect;
    GetWindowRect(label, &rect);
    const Measure measure(link.font_height, link.underlined, 96);
    Check(rect.bottom - rect.top == measure.LineHeight(),
          name + " is a line of " + std::to_string(link.font_height) + " px text high (" +
              std::to_string(rect.bottom - rect.top) + " for " +
              std::to_string(measure.LineHeight()) + ")");
    Pixels pixels;
    WaitFor([&] { return (pixels = ReadPixels(rect, blue)).ink_count > 0; });
    Check(pixels.ink_count > 0, name + " is drawn in blue, #0000FF");
    Check(pixels.background == GetSysColor(COLOR_BTNFACE),
          name + " shows the window's background around its text");
    ink_heights[i] = pixels.drawn.bottom - pixels.drawn.top;
    // An underline is a row of blue nearly as wide as the text.
    const int text_width = pixels.drawn.right - pixels.drawn.left;
    bool underline = false;
    for (int count : pixels.row_counts) underline = underline || count >= text_width * 9 / 10;
    Check(underline == link.underlined,
          name + (link.underlined ? " is underlined" : " is not underlined"));
  }
  Check(ink_heights[0] > ink_heights[1], "the address's text stands taller than 软件升级's (" +
                                             std::to_string(ink_heights[0]) + " and " +
                                             std::to_string(ink_heights[1]) + " px)");
}

// Removes the user's own association of a scheme again when it goes.
class SchemeOverride {
 public:
  SchemeOverride(const std::wstring& scheme, const std::wstring& command)
      : key_(L"Software\\Classes\\" + scheme) {
    HKEY key = nullptr;
    const std::wstring path = key_ + L"\\shell\\open\\command";
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
      return;
    set_ =
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~SchemeOverride() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
  SchemeOverride(const SchemeOverride&) = delete;
  SchemeOverride& operator=(const SchemeOverride&) = delete;
  bool Set() const { return set_; }

 private:
  std::wstring key_;
  bool set_ = false;
};

struct WindowSearch {
  DWORD process;
  std::vector<HWND> found;
};

BOOL CALLBACK AddIfVisibleOfProcess(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process && IsWindowVisible(window)) search->found.push_back(window);
  return TRUE;
}

std::vector<HWND> VisibleWindowsOf(DWORD process) {
  WindowSearch search{process, {}};
  EnumWindows(AddIfVisibleOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// When the address cannot be handed on (http is associated with a program
// that does not exist), a click on a link shows nothing and the window
// carries on.
void CaseFailedLinkIsSilent(const char* program_path) {
  auto broken =
      std::make_unique<SchemeOverride>(L"http", L"\"C:\\velkaro-no-such-browser.exe\" \"%1\"");
  Check(broken->Set(), "http is associated with a program that does not exist");
  Program program(program_path);
  if (!program.Window()) return;
  HWND link = program.Control(L"Static", L"www.vk.example/GPS");
  HWND close = program.Control(L"Button", L"关闭程序");
  HWND memo = program.Memo();
  if (!link || !close || !memo) return;
  ClickCentreOf(link);
  // Input is handled in order: once the Tab after the click has moved the
  // focus, the click's handler has returned.
  SendKeys({VK_TAB});
  Check(WaitFor([&] { return program.Focus() == memo; }),
        "the window goes on taking keys after the click");
  const std::vector<HWND> windows = VisibleWindowsOf(program.ProcessId());
  Check(windows.size() == 1 && windows.front() == program.Window(),
        "no box or other window appears (" + std::to_string(windows.size()) + " visible windows)");
  Check(IsWindowEnabled(program.Window()) && GetForegroundWindow() == program.Window(),
        "the window stays active");
  const char* log_path = std::getenv("VELKARO_BROWSER_LOG");
  auto browser_started = [log_path] {
    FILE* log = log_path ? std::fopen(log_path, "r") : nullptr;
    if (log) std::fclose(log);
    return log != nullptr;
  };
  Check(log_path && !browser_started(), "no browser was started");
  // The same click with the association back opens the browser: the silence
  // above came from the failed open, not from a click that went astray.
  broken.reset();
  ClickCentreOf(link);
  Check(WaitFor(browser_started), "with http's association back, the click opens the browser");
}

// backend_probe.exe, built beside the driver, run with the given arguments
// for one case; ended with the case if it is still running.
class Probe {
 public:
  explicit Probe(const std::wstring& arguments) {
    wchar_t driver[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, driver, MAX_PATH);
    path_ = driver;
    path_ = path_.substr(0, path_.find_last_of(L"\\/") + 1) + L"backend_probe.exe";
    std::wstring command = L"\"" + path_ + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(path_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process_) != 0;
  }

  ~Probe() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  bool Started() const { return started_; }
  const std::wstring& Path() const { return path_; }
  DWORD ProcessId() const { return process_.dwProcessId; }

  // Its exit status, once it has ended within the given time; "still
  // running" otherwise.
  std::string Ending(DWORD milliseconds) const {
    DWORD code = 99;
    if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_.hProcess, &code))
      return "still running";
    return "status " + std::to_string(code);
  }

 private:
  std::wstring path_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// The message box wraps a text longer than half the screen at half the
// screen's width, between any two characters of Chinese text: the backend
// probe shows such a text through the class library's own box.
void CaseMessageWrap(const char*) {
  const Probe probe(L" message");
  Check(probe.Started(), "backend_probe.exe message starts");
  if (!probe.Started()) return;
  HWND box = nullptr;
  WaitFor([&] {
    for (HWND window : VisibleWindowsOf(probe.ProcessId()))
      if (ClassOf(window) == L"#32770") box = window;
    return box != nullptr;
  });
  Check(box != nullptr, "the probe's message box appears");
  if (box) {
    const std::wstring text = TextOf(GetDlgItem(box, 0xFFFF));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    auto width = [dc](const std::wstring& line) {
      SIZE size{0, 0};
      GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
      return static_cast<int>(size.cx);
    };
    const int limit = GetSystemMetrics(SM_CXSCREEN) / 2;
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (true) {
      const std::size_t end = text.find(L'\n', start);
      lines.push_back(text.substr(start, end == std::wstring::npos ? end : end - start));
      if (end == std::wstring::npos) break;
      start = end + 1;
    }
    Check(lines.size() >= 3, "the long text comes in " + std::to_string(lines.size()) + " lines");
    bool within = true, full = true;
    std::string widths;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int w = width(lines[i]);
      widths += (widths.empty() ? "" : ", ") + std::to_string(w);
      within = within && w <= limit;
      // A line is broken only where its next character would not fit.
      if (i + 1 < lines.size() && !lines[i + 1].empty())
        full = full && width(lines[i] + lines[i + 1].substr(0, 1)) > limit;
    }
    Check(within,
          "every line fits in half the screen, " + std::to_string(limit) + " px (" + widths + ")");
    Check(full, "every line but the last is as full as half the screen allows");
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    CheckCentredOnScreen(box);
    WaitFor([box] { return GetForegroundWindow() == box; });
    SendKeys({VK_RETURN});
  }
  Check(probe.Ending(10000) == "status 0",
        "the probe ends with status 0 once the box is dismissed");
}

void CaseKeyboard(const char* program_path) {
  Program program(program_path);
  if (!program.Window()) return;
  HWND close = program.Control(L"Button", L"关闭程序");
  HWND area = program.Control(L"Button", L"计算面积");
  HWND memo = program.Memo();
  Check(program.Focus() == close, "the focus starts on 关闭程序");
  const HWND forward[] = {memo, area, close};
  for (HWND next : forward) {
    SendKeys({VK_TAB});
    Check(WaitFor([&] { return program.Focus() == next; }),
          "Tab moves on to " + Utf8(ClassOf(next)));
  }
  const HWND backward[] = {area, memo, close};
  for (HWND next : backward) {
    SendKeys({VK_SHIFT, VK_TAB});
    Check(WaitFor([&] { return program.Focus() == next; }),
          "Shift+Tab moves back to " + Utf8(ClassOf(next)));
  }
  SendKeys({VK_TAB});
  WaitFor([&] { return program.Focus() == memo; });
  CheckText(TextOf(memo), kSample, "tabbing into the text box keeps its text");
  SendKeys({VK_CONTROL, VK_END});
  SendKeys({VK_RETURN});
  Check(WaitFor([&] { return TextOf(memo) == std::wstring(kSample) + L"\r\n"; }),
        "Enter in the text box starts a new line");
  SendKeys({VK_TAB});
  Check(WaitFor([&] { return program.Focus() == area; }), "Tab leaves the text box");
  CheckText(TextOf(memo), std::wstring(kSample) + L"\r\n", "Tab typed nothing into the text box");
}

void CaseAreaMessage(const char* program_path) {
  Program program(program_path);
  if (!program.Window()) return;
  HWND area = program.Control(L"Button", L"计算面积");
  for (WORD key : {VK_RETURN, VK_ESCAPE}) {
    const auto clicked = std::chrono::steady_clock::now();
    ClickCentreOf(area);
    HWND box = nullptr;
    WaitFor([&] { return (box = program.MessageBoxWindow()) != nullptr; });
    if (box) {
      CheckCentredOnScreen(box);
      CheckText(TextOf(box), kTitle, "the box's caption");
      HWND icon = GetDlgItem(box, 0x14);
      Check(!icon || !IsWindowVisible(icon), "the box shows no icon");
      int buttons = 0;
      for (HWND child : ChildrenOf(box))
        buttons += lstrcmpiW(ClassOf(child).c_str(), L"Button") == 0;
      Check(buttons == 1 && GetDlgItem(box, IDOK), "the box has one button, OK");
      Check(!IsWindowEnabled(program.Window()), "the box is modal");
    }
    CheckText(program.AnswerOfMessageBox(clicked, key), kResult,
              "the answer for the untouched list");
  }
  Check(IsWindowEnabled(program.Window()), "the window answers again");

  // An edit: a space typed at the end; undone, the list is as it was.
  ClickCentreOf(program.Memo());
  SendKeys({VK_CONTROL, VK_END});
  SendKeys({VK_SPACE});
  Check(WaitFor([&] { return TextOf(program.Memo()) != kSample; }), "a space is typed");
  auto clicked = std::chrono::steady_clock::now();
  ClickCentreOf(area);
  CheckText(program.AnswerOfMessageBox(clicked, VK_RETURN), kRejected, "the answer after an edit");
  ClickCentreOf(program.Memo());
  SendKeys({VK_CONTROL, 'Z'});
  Check(WaitFor([&] { return TextOf(program.Memo()) == kSample; }), "Ctrl+Z undoes it");
  clicked = std::chrono::steady_clock::now();
  ClickCentreOf(area);
  CheckText(program.AnswerOfMessageBox(clicked, VK_RETURN), kResult,
            "the answer once the edit is undone");

  SendMessageW(program.Memo(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  clicked = std::chrono::steady_clock::now();
  ClickCentreOf(area);
  CheckText(program.AnswerOfMessageBox(clicked, VK_ESCAPE), kRejected,
            "the answer for an empty list");
}

void CaseCloseButton(const char* program_path) {
  Program program(program_path);
  if (!program.Window()) return;
  ClickCentreOf(program.Control(L"Button", L"关闭程序"));
  program.CheckEndsWithStatus0("a click on 关闭程序");
}

void CaseKeysAtStart(const char* program_path) {
  for (WORD key : {VK_RETURN, VK_SPACE}) {
    Program program(program_path);
    if (!program.Window()) return;
    SendKeys({key});
    program.CheckEndsWithStatus0(key == VK_RETURN ? "Enter right after the start"
                                                  : "Space right after the start");
  }
}

void CaseCloseBox(const char* program_path) {
  Program program(program_path);
  if (!program.Window()) return;
  TITLEBARINFO title{};
  title.cbSize = sizeof title;
  GetTitleBarInfo(program.Window(), &title);
  // The close box is the last button at the right end of the title bar.
  const RECT& bar = title.rcTitleBar;
  ClickScreen(POINT{bar.right - GetSystemMetrics(SM_CXSIZE) / 2, (bar.top + bar.bottom) / 2});
  program.CheckEndsWithStatus0("a click on the close box");
}

void CaseAltF4(const char* program_path) {
  Program program(program_path);
  if (!program.Window()) return;
  SendKeys({VK_MENU, VK_F4});
  program.CheckEndsWithStatus0("Alt+F4");
}

// The links hand their address to the desktop's browser through the shell;
// the test's browser writes what it got to the file named by
// VELKARO_BROWSER_LOG.
void CaseLinks(const char* program_path) {
  const char* log_path = std::getenv("VELKARO_BROWSER_LOG");
  Check(log_path != nullptr, "VELKARO_BROWSER_LOG names the browser's log");
  if (!log_path) return;
  auto opened = [log_path] {
    std::vector<std::string> lines;
    if (FILE* log = std::fopen(log_path, "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, log))
        lines.emplace_back(line, std::strcspn(line, "\r\n"));
      std::fclose(log);
    }
    return lines;
  };
  Program program(program_path);
  if (!program.Window()) return;
  ClickCentreOf(program.Control(L"Static", L"www.vk.example/GPS"));
  Check(WaitFor([&] { return opened().size() == 1; }), "a click on the address opens the browser");
  ClickCentreOf(program.Control(L"Static", L"软件升级     "));
  Check(WaitFor([&] { return opened().size() == 2; }), "a click on 软件升级 opens the browser");
  for (const std::string& line : opened())
    Check(line == "http://www.vk.example/GPS/",
          "the browser got http://www.vk.example/GPS/ (got " + line + ")");
  Check(program.MessageBoxWindow() == nullptr && IsWindowEnabled(program.Window()),
        "the window carries on");
}

void CaseResources(const char* program_path) {
  HMODULE module = LoadLibraryExA(program_path, nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  Check(module != nullptr, "Velkaro.exe loads as a resource file");
  if (!module) return;
  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  std::string manifest_text;
  if (manifest)
    manifest_text.assign(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                         SizeofResource(module, manifest));
  Check(manifest_text.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
            manifest_text.find("version=\"6.0.0.0\"") != std::string::npos,
        "the manifest asks for common controls 6.0.0.0");
  // Per-monitor aware, version 2 where the system has it, with the older
  // declarations for the systems before.
  Check(manifest_text.find(">PerMonitorV2, PerMonitor</dpiAwareness>") != std::string::npos &&
            manifest_text.find(">true/pm</dpiAware>") != std::string::npos,
        "the manifest declares per-monitor DPI awareness (PerMonitorV2, PerMonitor, true/pm)");
  HRSRC icon_group = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14));
  Check(icon_group != nullptr, "the main icon MAINICON is there");
  if (icon_group) {
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, icon_group)));
    // GRPICONDIR: reserved, type, count; then entries of width, height, colours, ...
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    Check(count == 1 && group[6] == 32 && group[7] == 32 && group[8] == 16,
          "MAINICON is one 32x32 image in 16 colours");
  }
  Check(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16)) != nullptr,
        "a version resource is there");
  FreeLibrary(module);
}

// Runs backend_probe.exe, built beside the driver, with the given arguments
// ("" or " mode"); its lines come out with the driver's, and it must end with
// status 0, every check it made held.
void CheckProbeSucceeds(const std::wstring& arguments) {
  const Probe probe(arguments);
  const std::string name = "backend_probe.exe" + Utf8(arguments);
  Check(probe.Started(), name + " starts from " + Utf8(probe.Path()));
  if (!probe.Started()) return;
  const std::string ending = probe.Ending(60000);
  Check(ending == "status 0", name + " ends with status 0 (" + ending + ")");
}

// The Windows backend on its own: the probe shows a form in colours of its
// own and checks its pixels. The program's path is not used.
void CaseBackendColours(const char*) { CheckProbeSucceeds(L""); }

// Every class of control that a layout may hold has its window on the
// Windows backend: the probe shows one of each and checks them.
void CaseControlKinds(const char*) { CheckProbeSucceeds(L" kinds"); }

// Wine's desktop is its explorer.exe, which Wine starts when a process first
// needs the desktop and then waits 10 s for. On a loaded machine the start
// can take longer; the process that asked then has no display at all, and
// the program's first window fails with error 1400. So the driver starts the
// desktop itself, before anything needs it, and waits for it as long as it
// takes; the programs it starts then find it there.
void StartWineDesktop() {
  if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return;
  HANDLE explorer = nullptr;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !explorer;
       more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, L"explorer.exe") == 0)
      explorer = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
  CloseHandle(snapshot);
  if (!explorer) {
    wchar_t command[] = L"C:\\windows\\system32\\explorer.exe /desktop";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
      std::fprintf(stderr, "cannot start Wine's desktop (error %lu)\n", GetLastError());
      std::exit(2);
    }
    CloseHandle(process.hThread);
    explorer = process.hProcess;
  }
  // Idle once its desktop window is made and it waits for messages.
  if (WaitForInputIdle(explorer, 90000) != 0) {
    std::fprintf(stderr, "Wine's desktop did not start within 90 s\n");
    std::exit(2);
  }
  CloseHandle(explorer);
}

}  // namespace

int main(int argc, char** argv) {
  StartWineDesktop();
  // The driver reads the program's windows in the screen's own pixels, as the
  // program places them; an unaware driver would be given stretched ones.
  // Windows before 10 (version 1703) lacks the call.
  using SetContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (const auto set_context = reinterpret_cast<SetContextFunction>(reinterpret_cast<void (*)()>(
          GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"))))
    set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const std::map<std::string, void (*)(const char*)> cases = {
      {"window", CaseWindow},
      {"keyboard", CaseKeyboard},
      {"area_message", CaseAreaMessage},
      {"close_button", CaseCloseButton},
      {"keys_at_start", CaseKeysAtStart},
      {"close_box", CaseCloseBox},
      {"alt_f4", CaseAltF4},
      {"links", CaseLinks},
      {"resources", CaseResources},
      {"backend_colours", CaseBackendColours},
      {"control_kinds", CaseControlKinds},
      {"scaling", CaseScaling},
      {"shown_after_the_pause", CaseShownAfterThePause},
      {"scroll_bars", CaseScrollBars},
      {"link_look", CaseLinkLook},
      {"failed_link_is_silent", CaseFailedLinkIsSilent},
      {"message_wrap", CaseMessageWrap},
  };
  const auto chosen = argc == 3 ? cases.find(argv[1]) : cases.end();
  if (chosen == cases.end()) {
    std::fprintf(stderr, "usage: velkaro_driver CASE PATH-TO-Velkaro.exe\n");
    return 2;
  }
  chosen->second(argv[2]);
  return failures == 0 ? 0 : 1;
}
