#include "classlib/web/WebDom.h"
#include "classlib/web/WebPeers.h"

namespace classlib::web {

namespace {

// A form's window: a frame drawn by the page at the form's outer rectangle,
// its client area scrolling over the controls when it is smaller than they
// need.
class WebForm final : public FormPeer, public WebPeer {
 public:
  explicit WebForm(TForm& form) : form_(form), element_(web_create_window()) {
    RegisterElement(element_, this);
  }
  ~WebForm() override {
    UnregisterElement(element_);
    web_remove(element_);
  }

  int Element() const { return element_; }
  void* NativeHandle() const override { return reinterpret_cast<void*>(element_); }
  // The page is laid out in CSS pixels, 96 to the inch; the browser scales
  // the whole page to the screen by itself.
  int PixelsPerInch() const override { return 96; }

  void Update() override {
    const TRect outer = form_.OuterRect();
    const TSize extent = form_.ClientExtent();
    web_update_window(element_, form_.Caption().c_str(), outer.left, outer.top, outer.width,
                      outer.height, extent.width, extent.height, CssColour(form_.Color()).c_str(),
                      CssFont(*form_.Font(), form_.ScreenFontHeight()).c_str());
  }

  // The window has no keyboard focus of its own: its controls have.
  void SetFocus() override {}

  // The page is the screen, and the browser's tab its taskbar button.
  void Show() override {
    web_set_page_title(Application->Title().c_str());
    web_show_window(element_);
  }

  // The close box closes the window as a desktop's does: hidden first, then
  // the form decides what closing means.
  void Input(int kind) override {
    if (kind != kWebCloseBox) return;
    web_hide_window(element_);
    form_.Close();
  }

 private:
  TForm& form_;
  const int element_;
};

}  // namespace

std::unique_ptr<FormPeer> CreateWebForm(TForm& form) { return std::make_unique<WebForm>(form); }

int WindowElement(FormPeer& form) { return static_cast<WebForm&>(form).Element(); }

}  // namespace classlib::web
