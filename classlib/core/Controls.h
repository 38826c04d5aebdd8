#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "classlib/core/Backend.h"
#include "classlib/core/Components.h"
#include "classlib/core/Graphics.h"
#include "classlib/core/Handles.h"
#include "classlib/core/Input.h"

namespace classlib {

class TForm;
class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Place and size in the layout's pixels, at kDesignPixelsPerInch.
  TRect BoundsRect() const { return {left_, top_, width_, height_}; }
  void SetBounds(int left, int top, int width, int height);

  // The density of the screen that the control's form is on, in pixels per
  // inch: what its window's peer reports once it exists, the layout's own
  // before.
  virtual int PixelsPerInch() const;
  // Where a backend shows the control, in its form's client area, in the
  // screen's own pixels: BoundsRect() scaled to PixelsPerInch().
  virtual TRect ScreenBounds() const;
  // The density that the control's text is asked for at: PixelsPerInch()
  // without the scaling for a person's larger text, which the toolkit applies
  // to text by itself (Backend.h).
  virtual int TextPixelsPerInch() const;
  // The height that a backend gives the control's font on screen: the font's
  // height scaled to TextPixelsPerInch().
  int ScreenFontHeight() const;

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
  // Runs the OnClick handler, if there is one, now, as a click would.
  virtual void Click();

  // Takes what the person did to the control (Input.h): settles what it
  // changes, and returns the handler that it runs, or null. A click runs
  // OnClick; a kind of control that takes other input says here what it
  // means.
  virtual const TNotifyEvent* TakeInput(const ControlInput& input);

  // What assistive technology announces the control as: its caption
  // without the blanks that only pad it on screen; for a control that shows
  // no caption (its class refuses one), the row of labels standing directly
  // above it, as a sighted user reads its heading: their captions from left
  // to right, trimmed. Such a control's peer is told its name, and again
  // whenever it changes.
  std::string AccessibleName() const;
  // Whether the control shows a caption of its own, as its class's
  // properties say.
  bool ShowsCaption() const;

  const PropertyTable& Properties() const override;

  // The widget that shows the control, once its form has been shown.
  ControlPeer* Peer() const { return peer_.get(); }
  // Creates the control's peer through the backend, inside the form's; ends
  // the start, naming the class, when the backend shows no such control.
  virtual void CreatePeer(Backend& backend, FormPeer& form);

  // Takes the parent's font again, when the control still follows it.
  void ParentFontChanged(const TFont& parent_font);
  // Called by the parent whenever one of its controls has changed, this one
  // included: what a control takes from its neighbours may have changed,
  // its accessible name among them.
  virtual void SiblingChanged() { UpdateAccessibleName(); }

 protected:
  friend class TForm;  // shows every control again when the density changes

  void AttachPeer(std::unique_ptr<ControlPeer> peer);
  // Shows the current properties: tells the peer, if any, and the parent,
  // whose other controls may depend on this one.
  void Changed();
  // Runs before the peer shows a change: the place for a control to settle
  // what depends on the peer (a label's measured size).
  virtual void BeforeUpdate() {}
  // Sets the size without telling the peer; for BeforeUpdate.
  void SetSize(int width, int height);
  // Tells the peer of a control that shows no caption its accessible name
  // when it has changed.
  void UpdateAccessibleName();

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
  std::string accessible_name_;  // as the peer was last told it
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
  // The children in the order their peers are created: those in the tab list
  // first, in tab order, then the others as the layout lists them.
  std::vector<TControl*> CreationOrder() const;
  // The size that holds every child, in the screen's pixels (their
  // ScreenBounds()): the client area scrolls when it is smaller.
  TSize ClientExtent() const;

  const PropertyTable& Properties() const override;

 protected:
  void SetTabStop(bool tab_stop) { tab_stop_ = tab_stop; }

 private:
  friend class TControl;  // keeps controls_ in step with SetParent
  void FontChanged();
  // A child changed: every child hears of it.
  void ChildChanged();

  int tab_order_ = -1;
  bool tab_stop_ = false;
  std::vector<TControl*> controls_;
};

class TLabel final : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  const char* ClassName() const override { return "TLabel"; }

  // A label sizes itself to its caption, trailing blanks included.
  bool AutoSize() const { return auto_size_; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  // A label that does something when clicked is a link.
  bool IsLink() const { return static_cast<bool>(OnClick()); }

  // A label that sizes itself takes the size its text measures on screen,
  // not a scaled one, so that no density cuts its text.
  TRect ScreenBounds() const override;

  const PropertyTable& Properties() const override;

 protected:
  void BeforeUpdate() override;

 private:
  bool auto_size_ = true;
  bool transparent_ = false;
  // The text's size as last measured by the peer, in the screen's pixels.
  TSize measured_;
};

// A push button. As on the desktops the class library stands in for, it
// draws its caption in the desktop's own button text colour: its font's
// colour does not apply, and a layout may not set one.
class TButton final : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  const char* ClassName() const override { return "TButton"; }

  const PropertyTable& Properties() const override;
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
  bool HasVerticalScrollBar() const { return scroll_bars_ == ssVertical || scroll_bars_ == ssBoth; }
  bool HasHorizontalScrollBar() const {
    return scroll_bars_ == ssHorizontal || scroll_bars_ == ssBoth;
  }
  bool WordWrap() const { return word_wrap_; }

  const PropertyTable& Properties() const override;
  void CreatePeer(Backend& backend, FormPeer& form) override;

 private:
  MemoPeer* Editor() const { return static_cast<MemoPeer*>(Peer()); }

  std::string text_;
  TScrollStyle scroll_bars_ = ssNone;
  bool word_wrap_ = true;
};

// Every kind of control the library has, in one list. A layout creates each
// by its class's name (LayoutClasses()); every backend shows each with a peer
// of its own (MakeListedPeer), and the build of a backend that lacks one fails,
// naming the class; the every-kind tests show one of each on every backend
// and hear its input.
template <class... Classes>
struct ClassList {};
using ControlClasses = ClassList<TLabel, TButton, TMemo>;

namespace detail {
template <class T, class = void>
constexpr bool kDefined = false;
template <class T>
constexpr bool kDefined<T, std::void_t<decltype(sizeof(T))>> = true;

template <template <class> class Peer, class Class, class Place>
bool MakePeerIfOf(TControl& control, Place& place, std::unique_ptr<ControlPeer>& peer) {
  static_assert(kDefined<Peer<Class>>,
                "the backend has no peer for a class of ControlClasses: see the class below");
  auto* of_class = dynamic_cast<Class*>(&control);
  if (of_class) peer = std::make_unique<Peer<Class>>(*of_class, place);
  return of_class != nullptr;
}

template <template <class> class Peer, class Place, class... Classes>
std::unique_ptr<ControlPeer> MakePeerOfClasses(ClassList<Classes...>, TControl& control,
                                               Place& place) {
  std::unique_ptr<ControlPeer> peer;
  (MakePeerIfOf<Peer, Classes>(control, place, peer) || ...);
  return peer;
}
}  // namespace detail

// The peer of a control of a listed class: the backend's Peer<Class>, a class
// template that the backend defines for each listed class alone, constructed
// from the control and the place the backend gives (a widget, a window). Null
// for a control of a class that is not listed.
template <template <class> class Peer, class Place>
std::unique_ptr<ControlPeer> MakeListedPeer(TControl& control, Place&& place) {
  return detail::MakePeerOfClasses<Peer>(ControlClasses{}, control, place);
}

}  // namespace classlib
