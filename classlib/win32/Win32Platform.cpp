// The application's side of Windows: start-up, the message loop, the plain
// message box.

#include <cstdio>
#include <string>
#include <vector>

#include "classlib/core/Platform.h"
#include "classlib/win32/Win32Text.h"

// After the class library's headers: <windows.h> defines some of the same
// names as macros.
#include <windows.h>
#include <commctrl.h>

namespace classlib::win32 {
extern HICON application_icon;
}

namespace classlib::platform {

namespace {

bool started = false;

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
  HDC dc = GetDC(nullptr);
  HFONT font = MessageFont();
  HGDIOBJ previous = SelectObject(dc, font);
  auto width_of = [dc](const std::wstring& line) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    return static_cast<int>(size.cx);
  };
  std::wstring wrapped;
  std::wstring line;
  for (wchar_t c : text) {
    if (c == L'\n') {
      wrapped += line + L'\n';
      line.clear();
      continue;
    }
    line += c;
    if (line.size() > 1 && width_of(line) > limit) {
      const std::size_t space = line.find_last_of(L' ', line.size() - 2);
      const std::size_t cut = space == std::wstring::npos || space == 0 ? line.size() - 1 : space + 1;
      wrapped += line.substr(0, cut) + L'\n';
      line.erase(0, cut);
    }
  }
  wrapped += line;
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return wrapped;
}

// The system centres a message box on its owner; this one belongs in the
// middle of the screen, so it is moved as it is activated.
HHOOK centring_hook = nullptr;

LRESULT CALLBACK CentreMessageBox(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<::HWND>(wparam);
    RECT frame;
    GetWindowRect(box, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(box, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UnhookWindowsHookEx(centring_hook);
    centring_hook = nullptr;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

void Start() {
  if (started) return;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  started = true;
}

namespace {

bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool IsButton(::HWND window) {
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  return lstrcmpiW(class_name, L"Button") == 0;
}

// The keys a form handles for its controls, as a form library does rather
// than the dialog manager: Tab and Shift+Tab move the focus through the tab
// order (a text box keeps its text and caret), and Enter presses the focused
// button. Returns whether the key was used.
bool HandleFormKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || !message.hwnd) return false;
  ::HWND form = GetAncestor(message.hwnd, GA_ROOT);
  if (!form || form == message.hwnd || !GetPropW(form, L"classlib.scroll")) return false;
  if (KeyIsDown(VK_CONTROL) || KeyIsDown(VK_MENU)) return false;
  if (message.wParam == VK_TAB) {
    if (::HWND next = GetNextDlgTabItem(form, message.hwnd, KeyIsDown(VK_SHIFT))) SetFocus(next);
    return true;
  }
  if (message.wParam == VK_RETURN && IsButton(message.hwnd)) {
    SendMessageW(message.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

// A program started from a console prints the message there too; one
// started from the desktop has no console, so the message comes in a box.
void ReportStartFailure(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  MessageBoxW(nullptr, win32::Widen(message).c_str(), nullptr, MB_OK | MB_ICONERROR);
}

void RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (HandleFormKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void QuitMessageLoop() { PostQuitMessage(0); }

// The icon comes from the program's own resources, where the resource
// compiler put it under the same name.
void SetApplicationIcon(std::string_view) {
  win32::application_icon = static_cast<HICON>(LoadImageW(
      GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

void ShowMessageBox(const std::string& caption, const std::string& text) {
  const std::wstring wrapped = WrapToWidth(win32::Widen(text), GetSystemMetrics(SM_CXSCREEN) / 2);
  centring_hook = SetWindowsHookExW(WH_CBT, CentreMessageBox, nullptr, GetCurrentThreadId());
  MessageBoxW(GetActiveWindow(), wrapped.c_str(), win32::Widen(caption).c_str(),
              MB_OK | MB_APPLMODAL);
  if (centring_hook) {
    UnhookWindowsHookEx(centring_hook);
    centring_hook = nullptr;
  }
}

std::string ModuleFileName() {
  std::vector<wchar_t> path(MAX_PATH);
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return win32::Narrow(std::wstring(path.data(), length));
    path.resize(path.size() * 2);
  }
}

}  // namespace classlib::platform
