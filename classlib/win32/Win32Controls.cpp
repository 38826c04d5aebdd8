#include "classlib/win32/Win32Controls.h"

#include "classlib/win32/Win32Form.h"

#include <oleacc.h>

namespace classlib::win32 {

const ControlState* ControlStateOf(HWND window) {
  return reinterpret_cast<const ControlState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

namespace {

// The peer of each class of control (ControlClasses), defined for each below.
template <class Control>
class Win32PeerOf;

// What every control's window shares: it shows one control, in that
// control's font, at the control's place in the form's scrolled client area.
template <class Base>
class Win32Control : public Base, public ChildWindow {
 public:
  // A name given is stored with the window, where the system's
  // accessibility proxy finds it; it has to be taken away before the window
  // goes.
  ~Win32Control() override {
    if (accessibility_) {
      MSAAPROPID name_property = PROPID_ACC_NAME;
      accessibility_->ClearHwndProps(window_, OBJID_CLIENT, CHILDID_SELF, &name_property, 1);
      accessibility_->Release();
    }
    if (IsWindow(window_)) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
  }
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;

  void* NativeHandle() const override { return window_; }
  void SetFocus() override { form_.FocusControl(window_); }

  // The caption, where the class shows one; the font and place; then what
  // the kind shows of its own. Setting them sends no notification.
  void Update() final {
    const TControl& control = *state_.control;
    if (control.ShowsCaption()) SetWindowTextW(window_, Widen(control.Caption()).c_str());
    ShowCommon(control);
    ShowOwn();
  }

  // A screen reader asks the window's accessible object for its name; with
  // none given, it would guess one from the windows around it. Without the
  // accessibility services (COM did not start) the control stays unnamed,
  // and works all the same.
  void SetAccessibleName(const std::string& name) override {
    if (!accessibility_ &&
        FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&accessibility_))))
      return;
    const std::wstring wide = Widen(name);
    accessibility_->SetHwndPropStr(window_, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME,
                                   wide.c_str());
  }

 protected:
  Win32Control(TControl& control, Win32Form& form, const wchar_t* window_class, DWORD style,
               DWORD ex_style)
      : form_(form), state_{&control, this} {
    window_ = CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                              0, form.Window(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) FailWithLastError("cannot create the window of " + control.Name());
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state_));
  }

  // What the kind shows beyond what every kind shares.
  virtual void ShowOwn() {}

  HWND window_ = nullptr;

 private:
  // Shows the font and place that the control has now.
  void ShowCommon(const TControl& control) {
    HFONT font = CreateFontFor(*control.Font(), control.ScreenFontHeight());
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (font_) DeleteObject(font_);
    font_ = font;
    const POINT origin = form_.ScrollOrigin();
    const TRect bounds = control.ScreenBounds();
    MoveWindow(window_, bounds.left - origin.x, bounds.top - origin.y, bounds.width, bounds.height,
               TRUE);
    // The form gives the window its colours each time it paints, so a
    // repaint is what shows a change of colour.
    InvalidateRect(window_, nullptr, TRUE);
  }

  Win32Form& form_;
  ControlState state_;
  HFONT font_ = nullptr;
  IAccPropServices* accessibility_ = nullptr;
};

template <>
class Win32PeerOf<TLabel> final : public Win32Control<LabelPeer> {
 public:
  Win32PeerOf(TLabel& label, Win32Form& form)
      : Win32Control(label, form, L"STATIC", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 0), label_(label) {}

  TSize TextExtent() const override {
    HFONT font = CreateFontFor(*label_.Font(), label_.ScreenFontHeight());
    TSize extent;
    {
      const TextMeasure measure(font);
      extent = {measure.Width(Widen(label_.Caption())), measure.LineHeight()};
    }
    DeleteObject(font);
    return extent;
  }

  // SS_NOTIFY: a click on the label.
  bool Command(WORD code, ControlInput& input) const override {
    if (code != STN_CLICKED) return false;
    input = {ControlInput::Kind::Click};
    return true;
  }

  // A label paints its background in its own colour, unless it is
  // transparent: then the form's background, painted beneath it, shows
  // through.
  LRESULT Colours(HDC dc) const override {
    SetTextColor(dc, ToColorRef(label_.Font()->Color()));
    SetBkMode(dc, TRANSPARENT);
    if (label_.Transparent()) return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    // Every device context carries a brush whose colour it sets itself, so
    // no brush has to be kept for each label.
    SetDCBrushColor(dc, ToColorRef(label_.Color()));
    return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
  }

 private:
  TLabel& label_;
};

template <>
class Win32PeerOf<TButton> final : public Win32Control<ControlPeer> {
 public:
  Win32PeerOf(TButton& button, Win32Form& form)
      : Win32Control(button, form, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0) {}

  // A click, Space, Enter (ClickedByEnter) or the default action.
  bool Command(WORD code, ControlInput& input) const override {
    if (code != BN_CLICKED) return false;
    input = {ControlInput::Kind::Click};
    return true;
  }

  // As the desktop's own dialogs let Enter press the focused button.
  bool ClickedByEnter() const override { return true; }
};

// The edit control takes its scroll bars and wrapping only as it is created.
DWORD MemoStyle(const TMemo& memo) {
  DWORD style = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_TABSTOP;
  if (memo.HasVerticalScrollBar()) style |= WS_VSCROLL;
  if (memo.HasHorizontalScrollBar()) style |= WS_HSCROLL;
  if (!memo.WordWrap()) style |= ES_AUTOHSCROLL;
  return style;
}

template <>
class Win32PeerOf<TMemo> final : public Win32Control<MemoPeer> {
 public:
  Win32PeerOf(TMemo& memo, Win32Form& form)
      : Win32Control(memo, form, L"EDIT", MemoStyle(memo), WS_EX_CLIENTEDGE), memo_(memo) {
    SendMessageW(window_, EM_SETLIMITTEXT, 0, 0);  // as much as the system allows
  }

  // A text box keeps the desktop's window colours and shows its text in its
  // font's colour.
  LRESULT Colours(HDC dc) const override {
    SetTextColor(dc, ToColorRef(memo_.Font()->Color()));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }

  std::string Text() const override { return Narrow(WindowText(window_)); }
  void SetText(const std::string& text) override { SetWindowTextW(window_, Widen(text).c_str()); }
  std::string_view LineBreak() const override { return "\r\n"; }

 private:
  TMemo& memo_;
};

}  // namespace

std::unique_ptr<ControlPeer> CreateWin32Peer(TControl& control, Win32Form& form) {
  return MakeListedPeer<Win32PeerOf>(control, form);
}

}  // namespace classlib::win32
