// The class library on the Windows API: native windows, the system's own
// controls and message box.

#include <cstdio>
#include <string>
#include <vector>

#include "classlib/core/Backend.h"
#include "classlib/win32/Win32Controls.h"
#include "classlib/win32/Win32Form.h"
#include "classlib/win32/Win32Text.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

namespace classlib::win32 {

namespace {

// Milliseconds since Windows started. GetTickCount64 is Windows Vista's; on
// XP the 32-bit count, which wraps every 49.7 days, is carried on into a
// 64-bit one, which never goes back as long as it is read once in each wrap
// (the program's own timing reads it many times a second while it times
// anything). Called from the GUI thread, and from winpthreads' timed waits
// (below), which this program makes on that thread alone.
ULONGLONG WINAPI TickCount64() {
  static const auto tick_count_64 = SystemFunction<ULONGLONG(WINAPI*)()>(
      L"kernel32.dll", "GetTickCount64", WindowsVersion::kVista);
  if (tick_count_64) return tick_count_64();
  static DWORD last = 0;
  static ULONGLONG wraps = 0;
  const DWORD now = GetTickCount();
  if (now < last) ++wraps;
  last = now;
  return (wraps << 32) | now;
}

}  // namespace

}  // namespace classlib::win32

// The runtime that GCC's POSIX threads bring along, winpthreads, calls
// GetTickCount64 for its timed waits; an import of it stops a 32-bit program
// from loading on Windows XP at all. Its import pointer is defined here, in
// the program itself, so that the linker takes it rather than kernel32's:
// it leads to the clock above. The 64-bit build's oldest Windows, 7, has the
// function.
#if defined(__i386__)
using TickCountFunction = ULONGLONG(WINAPI*)();
extern "C" {
TickCountFunction velkaro_tick_count_64_import __asm__("__imp__GetTickCount64@0") =
    classlib::win32::TickCount64;
}
#endif

namespace classlib::win32 {

namespace {

// The box's text font, to measure lines with.
HFONT MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Breaks the text into lines no wider than the limit: after the last space
// where there is one, else between any two characters, as Chinese text
// breaks.
std::wstring WrapToWidth(const std::wstring& text, int limit) {
  HFONT font = MessageFont();
  std::wstring wrapped;
  {
    const TextMeasure measure(font);
    std::wstring line;
    for (wchar_t c : text) {
      if (c == L'\n') {
        wrapped += line + L'\n';
        line.clear();
        continue;
      }
      line += c;
      if (line.size() > 1 && measure.Width(line) > limit) {
        const std::size_t space = line.find_last_of(L' ', line.size() - 2);
        const std::size_t cut =
            space == std::wstring::npos || space == 0 ? line.size() - 1 : space + 1;
        wrapped += line.substr(0, cut) + L'\n';
        line.erase(0, cut);
      }
    }
    wrapped += line;
  }
  DeleteObject(font);
  return wrapped;
}

// The system centres a message box on its owner; this one belongs in the
// middle of the screen, so it is moved as it is activated, before it is seen.
HHOOK centring_hook = nullptr;

LRESULT CALLBACK CentreMessageBox(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<HWND>(wparam);
    RECT frame;
    GetWindowRect(box, &frame);
    const TRect centred = CentredIn(DesktopBackend().ScreenRect(),
                                    {frame.right - frame.left, frame.bottom - frame.top});
    SetWindowPos(box, nullptr, centred.left, centred.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UnhookWindowsHookEx(centring_hook);
    centring_hook = nullptr;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

class Win32Backend final : public Backend {
 public:
  void Start() override {
    if (started_) return;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&controls)) FailWithLastError("cannot load the common controls");
    // Accessible names and the shell go through COM, on the thread that runs
    // the windows. Should it not start, the windows work all the same: only
    // the text box goes without its accessible name.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    started_ = true;
  }

  // A program started from a console prints the line there too; one started
  // from the desktop has no console, so the line comes in a box.
  void ReportStartFailure(const std::string& line) override {
    std::fprintf(stderr, "%s\n", line.c_str());
    MessageBoxW(nullptr, Widen(line).c_str(), nullptr, MB_OK | MB_ICONERROR);
  }

  std::string ModuleFileName() const override {
    std::vector<wchar_t> path(MAX_PATH);
    while (true) {
      const DWORD length =
          GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length < path.size()) return Narrow(std::wstring(path.data(), length));
      path.resize(path.size() * 2);
    }
  }

  // The icon comes from the program's own resources, where the resource
  // compiler put it under the same name; the system draws it in every size
  // it needs from there.
  void SetApplicationIcon(std::string_view) override {
    icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 0, 0,
                                          LR_DEFAULTSIZE | LR_SHARED));
  }

  TRect ScreenRect() const override {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }

  std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override {
    return std::make_unique<Win32Form>(form, icon_);
  }

  std::unique_ptr<ControlPeer> CreateControlPeer(TControl& control, FormPeer& form) override {
    return CreateWin32Peer(control, static_cast<Win32Form&>(form));
  }

  void RunMessageLoop() override {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (HandleFormKey(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  void QuitMessageLoop() override { PostQuitMessage(0); }

  void ShowMessageBox(const MessageBoxRequest& request) override {
    const std::wstring text = WrapToWidth(Widen(request.text), request.wrap_width);
    centring_hook = SetWindowsHookExW(WH_CBT, CentreMessageBox, nullptr, GetCurrentThreadId());
    MessageBoxW(GetActiveWindow(), text.c_str(), Widen(request.caption).c_str(),
                MB_OK | MB_APPLMODAL);
    if (centring_hook) {
      UnhookWindowsHookEx(centring_hook);
      centring_hook = nullptr;
    }
  }

  void Sleep(unsigned milliseconds) override { ::Sleep(milliseconds); }

  std::uint64_t Milliseconds() const override { return TickCount64(); }

  bool OpenAddress(void* owner, const std::string& address, int show_command) override {
    const auto result = ShellExecuteW(static_cast<HWND>(owner), L"open", Widen(address).c_str(),
                                      nullptr, nullptr, show_command);
    return reinterpret_cast<INT_PTR>(result) > 32;
  }

 private:
  bool started_ = false;
  HICON icon_ = nullptr;
};

}  // namespace

}  // namespace classlib::win32

namespace classlib {

// Never destroyed: the core's own objects, the application and its forms
// among them, go at exit in an order of their own and may still call on the
// backend as they go.
Backend& DesktopBackend() {
  static Backend* const backend = new win32::Win32Backend;
  return *backend;
}

}  // namespace classlib
