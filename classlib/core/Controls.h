#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classlib/core/Components.h"
#include "classlib/core/Graphics.h"
#include "classlib/core/Handles.h"

namespace classlib {

class TWinControl;

// The backend's counterpart of a control: the widget that shows it. The core
// keeps every property; the peer redraws from them when told.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  // Takes over every property of the control again: bounds, caption, colours,
  // font, cursor.
  virtual void Update() = 0;
  // The toolkit's own handle of the window, for calls that take an owner.
  virtual void* NativeHandle() const { return nullptr; }
};

// The peer of a text box also owns its text while it is on screen, because the
// user edits it there.
class MemoPeer : public ControlPeer {
 public:
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // The control's font. Changing it stops the control following its parent's.
  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }
  bool ParentFont() const { return parent_font_; }

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  const TNotifyEvent& OnClick() const { return on_click_; }
  void SetOnClick(TNotifyEvent handler) { on_click_ = std::move(handler); }
  // Runs the OnClick handler, if there is one.
  virtual void Click();

  void ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) override;

  ControlPeer* Peer() const { return peer_.get(); }
  virtual void AttachPeer(std::unique_ptr<ControlPeer> peer);
  // For a control that sizes itself: the backend reports the size it measured.
  void SetMeasuredSize(int width, int height);

  // Takes the parent's font again, when the control still follows it.
  void ParentFontChanged(const TFont& parent_font);

 protected:
  // Tells the peer, if any, to show the current properties.
  void Changed();

 private:
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::string caption_;
  TColor color_ = clBtnFace;
  TFont font_;
  bool parent_font_ = true;
  bool applying_parent_font_ = false;
  TCursor cursor_ = crDefault;
  TWinControl* parent_ = nullptr;
  TNotifyEvent on_click_;
  std::unique_ptr<ControlPeer> peer_;
};

// A control that has a window of its own: it can hold the keyboard focus and
// has a place in its parent's tab order.
class TWinControl : public TControl {
 public:
  using TControl::TControl;

  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int tab_order) { tab_order_ = tab_order; }
  bool TabStop() const { return tab_stop_; }
  // The window's native handle, or null before it is on screen.
  HWND Handle() const { return Peer() ? static_cast<HWND>(Peer()->NativeHandle()) : nullptr; }

  const std::vector<TControl*>& Controls() const { return controls_; }
  // The children that take the keyboard focus, in tab order.
  std::vector<TWinControl*> TabList() const;

  void ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) override;

 protected:
  void SetTabStop(bool tab_stop) { tab_stop_ = tab_stop; }

 private:
  friend class TControl;  // keeps controls_ in step with SetParent
  void FontChanged();

  int tab_order_ = -1;
  bool tab_stop_ = false;
  std::vector<TControl*> controls_;
};

class TLabel final : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  const char* ClassName() const override { return "TLabel"; }

  bool AutoSize() const { return auto_size_; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);

  void ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) override;

 private:
  bool auto_size_ = true;
  bool transparent_ = false;
};

class TButton final : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  const char* ClassName() const override { return "TButton"; }

  // The default button answers Enter anywhere in the window, the cancel
  // button Esc; a button that is neither answers only when it has the focus.
  bool Default() const { return default_; }
  bool Cancel() const { return cancel_; }

  void ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) override;

 private:
  bool default_ = false;
  bool cancel_ = false;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text box. Its text separates lines with CR LF.
class TMemo final : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  const char* ClassName() const override { return "TMemo"; }

  std::string Text() const;
  void SetText(const std::string& text);
  // Replaces the text by these lines, each followed by a line break.
  void SetLines(const std::vector<std::string>& lines);

  TScrollStyle ScrollBars() const { return scroll_bars_; }
  bool WordWrap() const { return word_wrap_; }

  void ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) override;
  void AttachPeer(std::unique_ptr<ControlPeer> peer) override;

 private:
  std::string text_;
  TScrollStyle scroll_bars_ = ssNone;
  bool word_wrap_ = true;
  MemoPeer* memo_peer_ = nullptr;
};

}  // namespace classlib
