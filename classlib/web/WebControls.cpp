#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "classlib/web/WebDom.h"
#include "classlib/web/WebPeers.h"

namespace classlib::web {

namespace {

std::map<int, WebPeer*>& Elements() {
  static std::map<int, WebPeer*> elements;
  return elements;
}

// What a control's element shows of its font besides the font itself.
int Decoration(const TFont& font) {
  return ((font.Style() & fsUnderline) ? 1 : 0) | ((font.Style() & fsStrikeOut) ? 2 : 0);
}

// The peer of each class of control (ControlClasses), defined for each below.
template <class Control>
class WebPeerOf;

// The base of every control's peer: it owns the element, and removes it from
// the page when the control goes.
template <class Base>
class WebControlPeer : public Base, public WebPeer {
 public:
  WebControlPeer(TControl& control, int element) : control_(control), element_(element) {
    RegisterElement(element_, this);
  }
  ~WebControlPeer() override {
    UnregisterElement(element_);
    web_remove(element_);
  }
  // Opaque: nothing on the page takes a handle.
  void* NativeHandle() const override { return const_cast<WebControlPeer*>(this); }
  void SetFocus() override { web_focus(element_); }
  void SetAccessibleName(const std::string& name) override {
    web_set_accessible_name(element_, name.c_str());
  }
  TControl& Control() const override { return control_; }
  int Element() const override { return element_; }
  // A click, with what the page says it carries (the item picked, say).
  bool TakeInput(int kind, int data, ControlInput& input) override {
    if (kind != kWebClick) return false;
    input = {ControlInput::Kind::Click, data};
    return true;
  }

  // The caption, where the class shows one; the place, font and colours;
  // then what the kind shows of its own. None of it is input.
  void Update() final {
    const TRect bounds = control_.ScreenBounds();
    const std::string text = control_.ShowsCaption() ? control_.Caption() : std::string();
    web_update_control(element_, text.c_str(), bounds.left, bounds.top, bounds.width, bounds.height,
                       CssFont(*control_.Font(), control_.ScreenFontHeight()).c_str(),
                       Decoration(*control_.Font()), TextColour().c_str(), Background().c_str());
    ShowOwn();
  }

 protected:
  // The colours of the text and the background, in CSS: the browser's own
  // for the kind of element where empty.
  virtual std::string TextColour() const { return {}; }
  virtual std::string Background() const { return {}; }
  // What the kind shows beyond what every kind shares.
  virtual void ShowOwn() {}
  // Hands the element a state of its kind's own, by the name its row in the
  // page's table of kinds gives it (WebDom.js).
  void SetState(const char* name, const std::vector<const char*>& values) {
    web_set_state(element_, name, values.data(), static_cast<int>(values.size()));
  }

  TControl& control_;
  const int element_;
};

template <>
class WebPeerOf<TLabel> final : public WebControlPeer<LabelPeer> {
 public:
  WebPeerOf(TLabel& label, int window)
      : WebControlPeer(label, web_create_control(window, label.IsLink() ? "link" : "label")),
        label_(label) {}

  std::string TextColour() const override { return CssColour(label_.Font()->Color()); }
  std::string Background() const override {
    return label_.Transparent() ? "transparent" : CssColour(label_.Color());
  }

  void ShowOwn() override {
    // A link is read by the name the core gives it, without the blanks that
    // only pad it on screen; a plain label is read as the text it shows.
    if (label_.IsLink()) web_set_accessible_name(element_, label_.AccessibleName().c_str());
  }

  // The page lays the caption out in the label's font, blanks included.
  TSize TextExtent() const override {
    int size[2] = {0, 0};
    web_measure_text(label_.Caption().c_str(),
                     CssFont(*label_.Font(), label_.ScreenFontHeight()).c_str(), size);
    return {size[0], size[1]};
  }

 private:
  TLabel& label_;
};

// A button draws its caption in the browser's own button colours, as a
// desktop button does in the desktop's.
template <>
class WebPeerOf<TButton> final : public WebControlPeer<ControlPeer> {
 public:
  WebPeerOf(TButton& button, int window)
      : WebControlPeer(button, web_create_control(window, "button")) {}
};

// A textarea gives its text with LF line breaks, whatever was typed or
// pasted, which the core turns into its own.
template <>
class WebPeerOf<TMemo> final : public WebControlPeer<MemoPeer> {
 public:
  WebPeerOf(TMemo& memo, int window)
      : WebControlPeer(memo, web_create_control(window, "text box")), memo_(memo) {}

  std::string TextColour() const override { return CssColour(memo_.Font()->Color()); }

  void ShowOwn() override {
    SetState("verticalScrollBar", {memo_.HasVerticalScrollBar() ? "always" : "never"});
    SetState("wordWrap", {memo_.WordWrap() ? "on" : "off"});
  }

  // By length: a NUL the user pasted is part of the text, not its end.
  std::string Text() const override {
    int length = 0;
    char* text = web_text_of(element_, &length);
    std::string result(text, static_cast<std::size_t>(length));
    std::free(text);
    return result;
  }

  void SetText(const std::string& text) override {
    web_set_text(element_, text.data(), static_cast<int>(text.size()));
  }

 private:
  TMemo& memo_;
};

}  // namespace

WebPeer* PeerOfElement(int element) {
  const auto found = Elements().find(element);
  return found == Elements().end() ? nullptr : found->second;
}

void RegisterElement(int element, WebPeer* peer) { Elements()[element] = peer; }

void UnregisterElement(int element) { Elements().erase(element); }

// Every peer of this backend is a WebPeer.
int ElementOf(const ControlPeer& peer) { return dynamic_cast<const WebPeer&>(peer).Element(); }

void NotifyViewChanged() {
  for (const auto& [element, peer] : Elements()) peer->ViewChanged();
}

// "MS Sans Serif" and the other desktop faces are rarely there: after them
// come faces with Chinese characters on Windows, macOS, Linux, Android and
// iOS, and the browser's own sans-serif face last. Nothing is downloaded.
std::string CssFont(const TFont& font, int height) {
  std::string css;
  if (font.Style() & fsItalic) css += "italic ";
  if (font.Style() & fsBold) css += "bold ";
  css += std::to_string(std::abs(height)) + "px \"" + font.Name() + "\", ";
  css +=
      "Tahoma, \"Microsoft YaHei\", \"PingFang SC\", \"Hiragino Sans GB\", \"Noto Sans CJK SC\", "
      "\"Source Han Sans SC\", \"WenQuanYi Micro Hei\", \"Droid Sans Fallback\", sans-serif";
  return css;
}

std::string CssColour(TColor color) {
  if (IsSystemColor(color)) return color == clWindowText ? "CanvasText" : "ButtonFace";
  char css[8];
  std::snprintf(css, sizeof css, "#%02x%02x%02x", RedOf(color), GreenOf(color), BlueOf(color));
  return css;
}

std::unique_ptr<ControlPeer> CreateWebPeer(TControl& control, int window) {
  return MakeListedPeer<WebPeerOf>(control, window);
}

}  // namespace classlib::web
