// Forms and controls as native Windows windows: the form is a top-level
// window of its own class, the controls are the system's STATIC, BUTTON and
// EDIT windows.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classlib/core/Forms.h"
#include "classlib/core/Platform.h"
#include "classlib/win32/Win32Text.h"

// After the class library's headers: <windows.h> defines some of the same
// names (DEFAULT_CHARSET) as macros.
#include <windows.h>
#include <commctrl.h>

namespace classlib::win32 {

// Read when a form's window class is registered, so it has to be set before the first form of that
// class is created; later changes don't reach the class.
HICON application_icon = nullptr;

namespace {

COLORREF ToColorRef(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(static_cast<int>(color & 0xFF));
  return RGB(RedOf(color), GreenOf(color), BlueOf(color));
}

// The height goes to Windows with its sign: a negative one is the height of the characters, a
// positive one that of the whole line cell. The caller owns the font returned.
HFONT CreateFontFor(const TFont& font) {
  const TFontStyles style = font.Style();
  return CreateFontW(font.Height(), 0, 0, 0, (style & fsBold) ? FW_BOLD : FW_NORMAL,
                     (style & fsItalic) != 0, (style & fsUnderline) != 0,
                     (style & fsStrikeOut) != 0, static_cast<BYTE>(font.Charset()),
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, Widen(font.Name()).c_str());
}

std::wstring WindowText(::HWND window) {
  // The extra unit holds the terminator Windows writes. The resize then keeps only the units
  // actually copied, or none if the call gives zero.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

// Valid only for windows set up by WindowPeer::Create, which stores exactly a TControl pointer;
// callers find the real kind with dynamic_cast. A window with nothing stored, such as one still
// inside CreateWindowExW, gives null.
TControl* ControlOf(::HWND window) {
  return reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The part every control's window shares: it belongs to one control, shows
// that control's font, and sits at its place in the form's scrolled client
// area.
template <class Base>
class WindowPeer : public Base {
 public:
  // The form's window takes its child windows with it when it is destroyed, so this one may
  // already be gone. The font goes last, since the window draws with it but does not own it.
  ~WindowPeer() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
  }
  void* NativeHandle() const override { return window_; }

 protected:
  void Create(TControl& control, const wchar_t* window_class, DWORD style, DWORD ex_style,
              ::HWND parent) {
    // The window starts empty and with no size; the peer's Update gives it its font and place. The
    // control is stored only afterwards, so messages sent during creation find no control.
    window_ = CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                              0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
  }

  void ApplyFont(const TFont& font) {
    HFONT font_now = CreateFontFor(font);
    // The window must have the new font before the old one is deleted, or it would be left drawing
    // with a deleted handle. WM_SETFONT does not pass ownership, so the peer keeps the font for
    // the next change or its destructor.
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_now), TRUE);
    if (font_) DeleteObject(font_);
    font_ = font_now;
  }

  // The form scrolls its client area by moving the controls.
  void Place(const TControl& control, int width, int height) {
    // The origin is looked up through the parent's property, as the peer does not know the form's
    // peer. A control at Left 100 in a form scrolled by 30 is placed at 70; without the property,
    // nothing is subtracted.
    POINT origin{0, 0};
    if (const auto* scroll = static_cast<const POINT*>(GetPropW(GetParent(window_), L"classlib.scroll")))
      origin = *scroll;
    MoveWindow(window_, control.Left() - origin.x, control.Top() - origin.y, width, height, TRUE);
  }

  ::HWND window_ = nullptr;
  HFONT font_ = nullptr;
};

class LabelPeer final : public WindowPeer<ControlPeer> {
 public:
  LabelPeer(TLabel& label, ::HWND parent) : label_(label) {
    // Without SS_NOTIFY a static window reports no clicks, and the form could not pass them to the
    // label. SS_NOPREFIX shows an ampersand as itself instead of underlining the next letter.
    Create(label, L"STATIC", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 0, parent);
  }

  void Update() override {
    SetWindowTextW(window_, Widen(label_.Caption()).c_str());
    ApplyFont(*label_.Font());
    int width = label_.Width();
    int height = label_.Height();
    // Measuring needs the font that ApplyFont has just made. The height comes from the font and
    // not the text, so an empty caption is zero wide but still one line high. The size goes back
    // to the label, because the scroll range is computed from the controls' own sizes.
    if (label_.AutoSize()) {
      const std::wstring text = Widen(label_.Caption());
      HDC dc = GetDC(window_);
      HGDIOBJ previous = SelectObject(dc, font_);
      SIZE size{0, 0};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      // The font has to be out of the device context before a later ApplyFont can delete it.
      SelectObject(dc, previous);
      ReleaseDC(window_, dc);
      width = size.cx;
      height = metrics.tmHeight;
      label_.SetMeasuredSize(width, height);
    }
    Place(label_, width, height);
    InvalidateRect(window_, nullptr, TRUE);
  }

 private:
  TLabel& label_;
};

class ButtonPeer final : public WindowPeer<ControlPeer> {
 public:
  ButtonPeer(TButton& button, ::HWND parent) : button_(button) {
    // WS_TABSTOP is what lets GetNextDlgTabItem stop here when the message loop handles Tab.
    Create(button, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, parent);
  }
  void Update() override {
    SetWindowTextW(window_, Widen(button_.Caption()).c_str());
    ApplyFont(*button_.Font());
    Place(button_, button_.Width(), button_.Height());
  }

 private:
  TButton& button_;
};

class MemoWindowPeer final : public WindowPeer<MemoPeer> {
 public:
  MemoWindowPeer(TMemo& memo, ::HWND parent) : memo_(memo) {
    // The styles are chosen once, from the memo as it is at creation; Update passes on only the
    // font and the place. A multiline edit window breaks lines at its width unless ES_AUTOHSCROLL
    // is set, so that style stands for no word wrap.
    DWORD style = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_TABSTOP;
    if (memo.ScrollBars() == ssVertical || memo.ScrollBars() == ssBoth) style |= WS_VSCROLL;
    if (memo.ScrollBars() == ssHorizontal || memo.ScrollBars() == ssBoth) style |= WS_HSCROLL;
    if (!memo.WordWrap()) style |= ES_AUTOHSCROLL;
    Create(memo, L"EDIT", style, WS_EX_CLIENTEDGE, parent);
    SendMessageW(window_, EM_SETLIMITTEXT, 0, 0);  // as much as the system allows
  }
  void Update() override {
    ApplyFont(*memo_.Font());
    Place(memo_, memo_.Width(), memo_.Height());
  }
  // The window holds the text, so each call reads what the user has typed so far. Update leaves
  // the text alone for the same reason.
  std::string Text() const override { return Narrow(WindowText(window_)); }
  void SetText(const std::string& text) override {
    SetWindowTextW(window_, Widen(text).c_str());
  }

 private:
  TMemo& memo_;
};

// The window of a form. Its client area scrolls when the window is made
// smaller than its controls.
class FormWindowPeer final : public FormPeer {
 public:
  // The form goes along as the creation parameter, so that WM_NCCREATE can store it before later
  // messages need it. The window is created hidden, which leaves time to attach the properties the
  // static window procedure works with. The scroll property points into this object, and the
  // message loop also uses it to recognise a form's window.
  explicit FormWindowPeer(TForm& form) : form_(form) {
    const std::wstring class_name = RegisterFormClass(form);
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, class_name.c_str(), L"",
                              WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              GetModuleHandleW(nullptr), &form);
    SetPropW(window_, L"classlib.scroll", &scroll_);
    // A system colour's brush belongs to Windows and must not be deleted; a solid brush is made
    // here and is the peer's to delete.
    background_ = IsSystemColor(form.Color())
                      ? GetSysColorBrush(static_cast<int>(form.Color() & 0xFF))
                      : CreateSolidBrush(ToColorRef(form.Color()));
    SetPropW(window_, L"classlib.background", background_);
  }

  ~FormWindowPeer() override {
    // The window may already be destroyed. Otherwise its properties are taken off first, as
    // Windows requires of whoever set them, and the brush is deleted only once no window can paint
    // with it.
    if (IsWindow(window_)) {
      RemovePropW(window_, L"classlib.scroll");
      RemovePropW(window_, L"classlib.background");
      DestroyWindow(window_);
    }
    if (!IsSystemColor(form_.Color())) DeleteObject(background_);
  }

  void Update() override {
    SetWindowTextW(window_, Widen(form_.Caption()).c_str());
    int left = form_.Left();
    int top = form_.Top();
    // Centring uses the outer size: a form 600 wide on a screen 1920 wide gets left = (1920 - 600)
    // / 2 = 660.
    if (form_.Position() == poScreenCenter) {
      left = (GetSystemMetrics(SM_CXSCREEN) - form_.Width()) / 2;
      top = (GetSystemMetrics(SM_CYSCREEN) - form_.Height()) / 2;
    }
    SetWindowPos(window_, nullptr, left, top, form_.Width(), form_.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Controls may have moved or grown while the window kept its size, in which case no WM_SIZE
    // would bring the bars up to date.
    UpdateScrollBars(window_);
  }

  void Show() override {
    UpdateScrollBars(window_);
    // SW_SHOWDEFAULT honours a minimised or maximised start asked for by
    // whoever started the program.
    ShowWindow(window_, SW_SHOWDEFAULT);
    SetForegroundWindow(window_);
    // The focus goes to the first control in tab order; with no such control it stays where
    // activation put it.
    const std::vector<TWinControl*> tab_list = form_.TabList();
    if (!tab_list.empty()) SetFocus(reinterpret_cast<::HWND>(tab_list.front()->Handle()));
  }

  void* NativeHandle() const override { return window_; }

  // The scroll range covers the controls; the bars show only when the client
  // area is smaller than that.
  static void UpdateScrollBars(::HWND window) {
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return;
    int right = 0;
    int bottom = 0;
    // Left and Top are unscrolled places, so the range does not depend on how far the form is
    // scrolled now.
    for (const TControl* control : form->Controls()) {
      right = std::max(right, control->Left() + control->Width());
      bottom = std::max(bottom, control->Top() + control->Height());
    }
    RECT client;
    GetClientRect(window, &client);
    // The range is inclusive, hence the minus one. Controls reaching to 400 in a client area 300
    // wide give a range of 0 to 399 with a page of 300, so the last position is 100. A page that
    // covers the range hides the bar.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, right - 1,
                    static_cast<UINT>(client.right), 0, 0};
    SetScrollInfo(window, SB_HORZ, &info, TRUE);
    info.nMax = bottom - 1;
    info.nPage = static_cast<UINT>(client.bottom);
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    // Setting the range can pull the position back, for example when the window grows. Scrolling
    // to the position Windows now holds moves the controls to match.
    ScrollTo(window, GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT));
  }

  // Keeps three things in step: the stored origin, the bars and the controls' windows. Going from
  // 0 to 8 gives dx = -8, so the children move left by 8. An unchanged position ends early, as
  // does a window whose scroll property is not attached yet.
  static void ScrollTo(::HWND window, int x, int y) {
    auto* origin = reinterpret_cast<POINT*>(GetPropW(window, L"classlib.scroll"));
    if (!origin || (origin->x == x && origin->y == y)) return;
    const int dx = origin->x - x;
    const int dy = origin->y - y;
    *origin = POINT{x, y};
    SetScrollPos(window, SB_HORZ, x, TRUE);
    SetScrollPos(window, SB_VERT, y, TRUE);
    ScrollWindowEx(window, dx, dy, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  }

 private:
  static std::wstring RegisterFormClass(const TForm& form) {
    const std::wstring name = Widen(form.ClassName());
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // Forms of the same class share one window class, so a second form finds it registered and
    // only needs the name.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &window_class)) return name;
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = FormProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hIcon = application_icon;
    window_class.hIconSm = application_icon;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = name.c_str();
    RegisterClassExW(&window_class);
    return name;
  }

  static LRESULT CALLBACK FormProcedure(::HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam);

  // Must outlive the peer, whose destructor still reads the form's colour.
  TForm& form_;
  ::HWND window_ = nullptr;
  HBRUSH background_ = nullptr;
  POINT scroll_{0, 0};
};

// Turns a scroll request into a position without moving anything; ScrollTo does that. The
// horizontal requests have the same values as the vertical ones, so one switch serves both bars.
int NewScrollPosition(::HWND window, int bar, WPARAM request) {
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(window, bar, &info);
  int position = info.nPos;
  switch (LOWORD(request)) {
    case SB_LINEUP: position -= 8; break;
    case SB_LINEDOWN: position += 8; break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    // The message itself carries only 16 bits of the thumb's position; nTrackPos has all 32.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: break;
  }
  // With a range of 0 to 399 and a page of 300 the last position is 100, which is where
  // SB_BOTTOM's 399 ends up. If the page exceeds the range the difference is negative, and the
  // maximum keeps the bounds in the order std::clamp requires.
  const int last = std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1);
  return std::clamp(position, info.nMin, last);
}

LRESULT CALLBACK FormWindowPeer::FormProcedure(::HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    // Stores the form, then lets the default procedure run, since creation goes on only if it
    // agrees.
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_COMMAND: {
      const auto child = reinterpret_cast<::HWND>(lparam);
      const int code = HIWORD(wparam);
      // Both codes are zero, so this takes clicks from buttons and labels alike, while an edit
      // window's notifications have other codes and fall through. A null child means a menu or
      // accelerator.
      if (child && (code == BN_CLICKED || code == STN_CLICKED)) {
        if (TControl* control = ControlOf(child)) control->Click();
        return 0;
      }
      break;
    }
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      const auto* label = dynamic_cast<TLabel*>(ControlOf(reinterpret_cast<::HWND>(lparam)));
      // Read-only and disabled edit windows send this message too; they keep the default colours.
      if (!label) break;
      SetTextColor(dc, ToColorRef(label->Font()->Color()));
      SetBkMode(dc, TRANSPARENT);
      if (label->Transparent()) return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return reinterpret_cast<LRESULT>(GetPropW(window, L"classlib.background"));
    }
    // The window class has no brush of its own, so the background is painted here, and returning 1
    // tells Windows it is done.
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client,
               static_cast<HBRUSH>(GetPropW(window, L"classlib.background")));
      return 1;
    }
    // A child window's default handling asks its parent first, so the form can choose the cursor
    // for a label or button. Returning TRUE stops the child from setting its own.
    case WM_SETCURSOR: {
      TControl* control = ControlOf(reinterpret_cast<::HWND>(wparam));
      if (control && control->Cursor() == crHandPoint) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_SIZE:
      UpdateScrollBars(window);
      break;
    case WM_HSCROLL:
      ScrollTo(window, NewScrollPosition(window, SB_HORZ, wparam), GetScrollPos(window, SB_VERT));
      return 0;
    case WM_VSCROLL:
      ScrollTo(window, GetScrollPos(window, SB_HORZ), NewScrollPosition(window, SB_VERT, wparam));
      return 0;
    case WM_ACTIVATE:
      // The focus leaves with the window and comes back to the same control,
      // as in a dialog.
      if (LOWORD(wparam) == WA_INACTIVE) {
        SetPropW(window, L"classlib.focus", GetFocus());
      } else if (auto focus = static_cast<::HWND>(GetPropW(window, L"classlib.focus"));
                 focus && IsChild(window, focus)) {
        SetFocus(focus);
        return 0;
      }
      break;
    case WM_CLOSE:
      // The form decides what closing means; passing the message on would destroy the window at
      // once.
      if (form) form->Close();
      return 0;
    case WM_NCDESTROY:
      RemovePropW(window, L"classlib.focus");
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

}  // namespace classlib::win32

namespace classlib::platform {

// Makes the form's window first, as the controls' windows need it as their parent, then gives each
// label, button and memo its peer. Any other kind of control gets none here.
std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) {
  auto peer = std::make_unique<win32::FormWindowPeer>(form);
  auto parent = static_cast<::HWND>(peer->NativeHandle());
  // The dialog manager moves the focus in the order the windows were
  // created, so the controls that take the focus come first, in tab order.
  std::vector<TControl*> controls;
  for (TWinControl* control : form.TabList()) controls.push_back(control);
  // Adds the controls that are not in the tab list, such as labels; the search keeps a control
  // already listed from getting a second window.
  for (TControl* control : form.Controls())
    if (std::find(controls.begin(), controls.end(), control) == controls.end())
      controls.push_back(control);
  for (TControl* control : controls) {
    if (auto* label = dynamic_cast<TLabel*>(control))
      label->AttachPeer(std::make_unique<win32::LabelPeer>(*label, parent));
    else if (auto* button = dynamic_cast<TButton*>(control))
      button->AttachPeer(std::make_unique<win32::ButtonPeer>(*button, parent));
    else if (auto* memo = dynamic_cast<TMemo*>(control))
      memo->AttachPeer(std::make_unique<win32::MemoWindowPeer>(*memo, parent));
  }
  return peer;
}

}  // namespace classlib::platform
