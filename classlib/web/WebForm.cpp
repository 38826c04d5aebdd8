#include <algorithm>
#include <cstdint>
#include <vector>

#include "classlib/web/WebDom.h"
#include "classlib/web/WebPeers.h"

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

  int Element() const { return element_; }
  void* NativeHandle() const override { return reinterpret_cast<void*>(element_); }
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
    for (const TWinControl* control : form_.TabList())
      chain.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(control->Handle())));
    web_set_tab_chain(element_, chain.data(), static_cast<int>(chain.size()));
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

  void ViewChanged() override {
    Fit();
    form_.PixelsPerInchChanged();
  }

 private:
  // Takes the density at which the window fits the page's area. An
  // on-screen keyboard covers part of the page only for a while, in one of
  // two ways: the page itself loses height (Android's Firefox), or only what
  // the person sees of it does (iOS, and Android's Chrome). Either way, the
  // window keeps its size while the user types in a text box, and Place()
  // keeps the text box in view above the keyboard.
  void Fit() {
    int area[4] = {0, 0, 0, 0};
    web_layout_area(area);
    const TRect layout{area[0], area[1], area[2], area[3]};
    visible_ = DesktopBackend().ScreenRect();
    touch_ = web_touch_screen() != 0;
    web_typing_extent(element_, typing_);
    const bool typing = typing_[1] > 0;
    const bool shorter_page =
        density_ != 0 && layout.width == area_.width && layout.height < area_.height && typing;
    // Zoomed into, the page shows less than its area whatever a keyboard
    // does, and the browser keeps the focused text box in view itself.
    const bool zoomed = web_zoom() > 1.001;
    keyboard_ = typing && !zoomed && (shorter_page || visible_.height < layout.height);
    if (shorter_page) return;
    area_ = layout;
    // The text is measured as the layout asks for it, at the design's density.
    text_zoom_ = web_text_zoom(CssFont(*form_.Font(), form_.Font()->Height()).c_str());
    const int fit = DensityToFit(form_.BoundsRect(), {layout.width, layout.height}, true);
    density_ =
        touch_ ? fit : std::min(fit, form_.TextScaledDensity(kDesignPixelsPerInch, text_zoom_));
  }

  // The window's outer rectangle on the page at its density.
  TRect Place() const {
    const TRect designed = form_.OuterRect();
    TRect outer =
        touch_ ? CentredIn(area_, {designed.width, designed.height}) : KeptWithin(designed, area_);
    if (keyboard_) {
      // Up just enough to show the bottom of the focused text box above the
      // keyboard, and never so far that its top goes out of view.
      const int bottom = visible_.top + visible_.height;
      const int up =
          std::min(outer.top + typing_[1] - bottom, outer.top + typing_[0] - visible_.top);
      if (up > 0) outer.top -= up;
    }
    return outer;
  }

  TForm& form_;
  const int element_;
  int density_ = 0;
  double text_zoom_ = 1;
  bool touch_ = false;
  bool keyboard_ = false;
  // The page's area that the window was fitted to, and what the person sees
  // of the page now.
  TRect area_;
  TRect visible_;
  // The text box the user types in, as web_typing_extent() gives it.
  int typing_[2] = {0, 0};
};

}  // namespace

std::unique_ptr<FormPeer> CreateWebForm(TForm& form) { return std::make_unique<WebForm>(form); }

int WindowElement(FormPeer& form) { return static_cast<WebForm&>(form).Element(); }

}  // namespace classlib::web
