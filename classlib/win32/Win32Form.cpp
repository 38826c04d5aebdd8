#include "classlib/win32/Win32Form.h"

#include <algorithm>

#include "classlib/win32/Win32Controls.h"

namespace classlib::win32 {

namespace {

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

FormState* StateOf(HWND window) {
  return reinterpret_cast<FormState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool IsFormWindow(HWND window) {
  return GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(FormProcedure);
}

// The state of a window of the form's client area. Only those windows carry
// a control's state: the form's own carries the form's.
const ControlState* ChildState(HWND form, HWND child) {
  return child && GetParent(child) == form ? ControlStateOf(child) : nullptr;
}

TControl* ChildControl(HWND form, HWND child) {
  const ControlState* state = ChildState(form, child);
  return state ? state->control : nullptr;
}

// Each form class has a window class of the same name, registered by its
// first window.
std::wstring RegisterFormClass(const TForm& form, HICON icon) {
  const std::wstring name = Widen(form.ClassName());
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &window_class)) return name;
  window_class.style = CS_DBLCLKS;
  window_class.lpfnWndProc = FormProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = icon;
  window_class.hIconSm = icon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = name.c_str();
  if (!RegisterClassExW(&window_class))
    FailWithLastError("cannot register the window class " + std::string(form.ClassName()));
  return name;
}

void ScrollTo(HWND window, FormState& state, int x, int y) {
  POINT& origin = state.scroll_origin;
  if (origin.x == x && origin.y == y) return;
  const int dx = origin.x - x;
  const int dy = origin.y - y;
  origin = POINT{x, y};
  SetScrollPos(window, SB_HORZ, x, TRUE);
  SetScrollPos(window, SB_VERT, y, TRUE);
  ScrollWindowEx(window, dx, dy, nullptr, nullptr, nullptr, nullptr,
                 SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

// The scroll range covers the controls; a bar shows only while the client
// area is smaller than that. Windows keeps the position within the new
// range, and the controls follow it.
void UpdateScrollBars(HWND window, FormState& state) {
  const TSize extent = state.form->ClientExtent();
  RECT client;
  GetClientRect(window, &client);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = extent.width - 1;
  info.nPage = static_cast<UINT>(client.right);
  SetScrollInfo(window, SB_HORZ, &info, TRUE);
  info.nMax = extent.height - 1;
  info.nPage = static_cast<UINT>(client.bottom);
  SetScrollInfo(window, SB_VERT, &info, TRUE);
  ScrollTo(window, state, GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT));
}

int NewScrollPosition(HWND window, int bar, WPARAM request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window, bar, &info);
  int position = info.nPos;
  switch (LOWORD(request)) {
    case SB_LINEUP:
      position -= 8;
      break;
    case SB_LINEDOWN:
      position += 8;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      break;
  }
  const int last = std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1);
  return std::clamp(position, info.nMin, last);
}

void ReleaseBackground(FormState& state) {
  if (state.owns_background) DeleteObject(state.background);
  state.background = nullptr;
  state.owns_background = false;
}

bool SetControlCursor(const TControl& control) {
  switch (control.Cursor()) {
    case crHandPoint:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return true;
    case crArrow:
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return true;
    case crDefault:
    default:
      return false;  // the window's own: an arrow, an I-beam over text
  }
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  FormState* state = StateOf(window);
  // The first few messages come before WM_NCCREATE, the last after
  // WM_NCDESTROY.
  if (!state) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_COMMAND:
      if (const ControlState* child = ChildState(window, reinterpret_cast<HWND>(lparam))) {
        ControlInput input;
        if (child->window->Command(HIWORD(wparam), input)) {
          TApplication::ReportInput(*child->control, input);
          return 0;
        }
      }
      break;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
      if (const ControlState* child = ChildState(window, header.hwndFrom)) {
        ControlInput input;
        if (child->window->Notify(header, input)) {
          TApplication::ReportInput(*child->control, input);
          return 0;
        }
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (const ControlState* child = ChildState(window, reinterpret_cast<HWND>(lparam)))
        if (const LRESULT brush = child->window->Colours(reinterpret_cast<HDC>(wparam)))
          return brush;
      break;
    case WM_ERASEBKGND: {
      if (!state->background) break;
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, state->background);
      return 1;
    }
    case WM_SETCURSOR: {
      const TControl* control = ChildControl(window, reinterpret_cast<HWND>(wparam));
      if (control && SetControlCursor(*control)) return TRUE;
      break;
    }
    case WM_SIZE:
      UpdateScrollBars(window, *state);
      break;
    case WM_HSCROLL:
      ScrollTo(window, *state, NewScrollPosition(window, SB_HORZ, wparam),
               GetScrollPos(window, SB_VERT));
      return 0;
    case WM_VSCROLL:
      ScrollTo(window, *state, GetScrollPos(window, SB_HORZ),
               NewScrollPosition(window, SB_VERT, wparam));
      return 0;
    case WM_ACTIVATE:
      // The focus leaves with the window and comes back to the same control,
      // as in a dialog.
      if (LOWORD(wparam) == WA_INACTIVE) {
        if (HWND focus = GetFocus(); focus && IsChild(window, focus)) state->saved_focus = focus;
      } else if (state->saved_focus && IsChild(window, state->saved_focus)) {
        SetFocus(state->saved_focus);
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      // The window moved to a monitor of another density: it takes the place
      // and size the system suggests, which keep it under the pointer that
      // drags it, and the controls and fonts follow at the new density.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      state->pixels_per_inch = LOWORD(wparam);
      state->taking_suggested_place = true;
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      state->form->PixelsPerInchChanged();
      state->taking_suggested_place = false;
      return 0;
    }
    case WM_CLOSE:
      ShowWindow(window, SW_HIDE);
      TApplication::ReportInput(*state->form, {ControlInput::Kind::Close});
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The density of the monitor the window is on: the window's own from Windows
// 10 1607 on; its monitor's on Windows 8.1 and 10 before 1607, where the
// manifest makes the program aware of each monitor's density; the system's
// on 7 and older, where there is one density for every monitor.
int DensityOf(HWND window) {
  static const auto get_dpi_for_window = SystemFunction<UINT(WINAPI*)(HWND)>(
      L"user32.dll", "GetDpiForWindow", WindowsVersion::k10Version1607);
  if (get_dpi_for_window)
    if (const UINT density = get_dpi_for_window(window)) return static_cast<int>(density);
  // HRESULT GetDpiForMonitor(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*), with
  // MDT_EFFECTIVE_DPI, 0: the density the monitor's scale gives.
  static const auto get_dpi_for_monitor =
      SystemFunction<HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*)>(
          L"shcore.dll", "GetDpiForMonitor", WindowsVersion::k81);
  if (get_dpi_for_monitor) {
    UINT x = 0, y = 0;
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (SUCCEEDED(get_dpi_for_monitor(monitor, 0, &x, &y)) && y > 0) return static_cast<int>(y);
  }
  HDC screen = GetDC(nullptr);
  const int density = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return density > 0 ? density : kDesignPixelsPerInch;
}

bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

Win32Form::Win32Form(TForm& form, HICON icon) : form_(form) {
  state_.form = &form;
  const std::wstring class_name = RegisterFormClass(form, icon);
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, class_name.c_str(), L"",
                            WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            GetModuleHandleW(nullptr), &state_);
  if (!window_) FailWithLastError("cannot create the window of " + std::string(form.ClassName()));
  state_.pixels_per_inch = DensityOf(window_);
}

Win32Form::~Win32Form() {
  if (IsWindow(window_)) DestroyWindow(window_);
  ReleaseBackground(state_);
}

void Win32Form::Update() {
  SetWindowTextW(window_, Widen(form_.Caption()).c_str());
  ShowBackground();
  const TRect outer = form_.OuterRect();
  if (!placed_ || outer != placed_outer_) {
    if (!state_.taking_suggested_place)
      SetWindowPos(window_, nullptr, outer.left, outer.top, outer.width, outer.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    placed_ = true;
    placed_outer_ = outer;
  }
  UpdateScrollBars(window_, state_);
}

// A new colour replaces the brush, and the window and every control show it
// at once: transparent labels show the form's background.
void Win32Form::ShowBackground() {
  const TColor color = form_.Color();
  if (state_.background && color == state_.background_color) return;
  const bool system = IsSystemColor(color);
  HBRUSH brush =
      system ? GetSysColorBrush(SystemColorIndex(color)) : CreateSolidBrush(ToColorRef(color));
  if (!brush) return;  // out of GDI objects: the old background stays
  ReleaseBackground(state_);
  state_.background = brush;
  state_.owns_background = !system;
  state_.background_color = color;
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void Win32Form::SetFocus() { ::SetFocus(window_); }

void Win32Form::FocusControl(HWND control) {
  state_.saved_focus = control;
  if (GetActiveWindow() == window_) ::SetFocus(control);
}

// SW_SHOWDEFAULT honours a minimised or maximised start asked for by whoever
// started the program.
void Win32Form::Show() {
  ShowWindow(window_, SW_SHOWDEFAULT);
  SetForegroundWindow(window_);
}

// As a form library does rather than the dialog manager: Tab and Shift+Tab
// move the focus through the tab order (a text box keeps its text and
// caret), and Enter presses the focused button.
bool HandleFormKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || !message.hwnd) return false;
  const HWND form = GetAncestor(message.hwnd, GA_ROOT);
  if (!form || form == message.hwnd || !IsFormWindow(form)) return false;
  if (KeyIsDown(VK_CONTROL) || KeyIsDown(VK_MENU)) return false;
  if (message.wParam == VK_TAB) {
    if (HWND next = GetNextDlgTabItem(form, message.hwnd, KeyIsDown(VK_SHIFT))) SetFocus(next);
    return true;
  }
  const ControlState* child = ChildState(form, message.hwnd);
  if (message.wParam == VK_RETURN && child && child->window->ClickedByEnter()) {
    SendMessageW(message.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

}  // namespace classlib::win32
