#include <algorithm>
#include <vector>

#include "classlib/web/WebDom.h"
#include "classlib/web/WebPeers.h"
#include "classlib/web/WebPlacement.h"

namespace classlib::web {

namespace {

// A form's window: a frame drawn by the page, its client area scrolling over
// the controls when it is smaller than they need.
//
// The page is the window's screen, and the window always lies wholly in the
// area it is laid out in: a person should never have to pan or zoom to find
// it. With a mouse it stands where designed, at the layout's size, and moves
// up or left just enough where the page is too small for that; it shrinks
// only where even that cannot hold it. On a touch screen it is as large as
// the area allows, centred in it. Either way the core scales the layout,
// through the density the window reports. A person who zooms into the page
// looks closer at the window as it stands: it neither moves nor changes size.
// A person whose browser draws text larger than asked (a minimum font size,
// a text-only zoom) gets a window as much larger, so that every text keeps
// its room; it is then fitted to the page as any window is.
class WebForm final : public FormPeer, public WebPeer {
 public:
  explicit WebForm(TForm& form) : form_(form), element_(web_create_window()) {
    RegisterElement(element_, this);
    Fit();
  }
  ~WebForm() override {
    UnregisterElement(element_);
    web_remove(element_);
  }

  TControl& Control() const override { return form_; }
  int Element() const override { return element_; }
  // Opaque: nothing on the page takes a handle.
  void* NativeHandle() const override { return const_cast<WebForm*>(this); }
  // CSS pixels count 96 to the inch: the window's density is its scale times
  // that.
  int PixelsPerInch() const override { return density_; }
  double TextZoom() const override { return text_zoom_; }

  void Update() override {
    const TRect outer = Place();
    const TSize extent = form_.ClientExtent();
    web_update_window(element_, form_.Caption().c_str(), outer.left, outer.top, outer.width,
                      outer.height, density_, form_.TextPixelsPerInch(), extent.width,
                      extent.height, CssColour(form_.Color()).c_str(),
                      CssFont(*form_.Font(), form_.ScreenFontHeight()).c_str());
  }

  // The window has no keyboard focus of its own: its controls have.
  void SetFocus() override {}

  // The page is the screen, and the browser's tab its taskbar button.
  // Tab goes round the controls in the core's tab order.
  void Show() override {
    std::vector<int> chain;
    for (const TWinControl* control : form_.TabList()) chain.push_back(ElementOf(*control->Peer()));
    web_set_tab_chain(element_, chain.data(), static_cast<int>(chain.size()));
    web_set_page_title(Application->Title().c_str());
    web_show_window(element_);
  }

  // The close box closes the window as a desktop's does: hidden first, then
  // the form decides what closing means.
  bool TakeInput(int kind, int, ControlInput& input) override {
    if (kind != kWebCloseBox) return false;
    web_hide_window(element_);
    input = {ControlInput::Kind::Close};
    return true;
  }

  void ViewChanged() override {
    Fit();
    form_.PixelsPerInchChanged();
  }

 private:
  // Takes the density at which the window fits the page's area, where no
  // keyboard has taken height from it for a while (WebPlacement.h).
  void Fit() {
    int area[4] = {0, 0, 0, 0};
    web_layout_area(area);
    view_.layout = {area[0], area[1], area[2], area[3]};
    view_.visible = DesktopBackend().ScreenRect();
    view_.touch = web_touch_screen() != 0;
    view_.zoom = web_zoom();
    int typing[2] = {0, 0};
    web_typing_extent(element_, typing);
    typing_ = {typing[0], typing[1]};
    keyboard_ = KeyboardUp(view_, area_, typing_);
    if (PageShortenedByKeyboard(view_, area_, typing_)) return;
    area_ = view_.layout;
    // The text is measured as the layout asks for it, at the design's density.
    text_zoom_ = web_text_zoom(CssFont(*form_.Font(), form_.Font()->Height()).c_str());
    density_ = PageDensity(form_.BoundsRect(), {area_.width, area_.height}, view_.touch,
                           form_.TextScaledDensity(kDesignPixelsPerInch, text_zoom_));
  }

  // The window's outer rectangle on the page at its density.
  TRect Place() const { return PlaceOnPage(form_.OuterRect(), area_, view_, keyboard_, typing_); }

  TForm& form_;
  const int element_;
  int density_ = 0;
  double text_zoom_ = 1;
  bool keyboard_ = false;
  // What the person sees of the page, the page's area that the window was
  // fitted to, and the text box the user types in.
  PageView view_;
  TRect area_;
  Typing typing_;
};

}  // namespace

std::unique_ptr<FormPeer> CreateWebForm(TForm& form) { return std::make_unique<WebForm>(form); }

}  // namespace classlib::web
