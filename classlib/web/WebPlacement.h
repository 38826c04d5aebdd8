#pragma once

// Where the page puts a window and at what density: plain functions of what
// the browser reports, so that the unit tests reach them without a browser.
// The page is the window's screen; every rectangle is in CSS pixels of the
// page.

#include <algorithm>

#include "classlib/core/Geometry.h"

namespace classlib::web {

// What the person sees of the page and how: the page's area as laid out
// (its layout viewport, not zoomed into), what is in view of it (the visual
// viewport), whether a finger is the pointer, and how far the person has
// zoomed in (1 where not).
struct PageView {
  TRect layout;
  TRect visible;
  bool touch = false;
  double zoom = 1;
};

// The text box the person types in, if any: its top and bottom in the
// window's outer rectangle; bottom 0 where nobody types.
struct Typing {
  int top = 0;
  int bottom = 0;
  bool active() const { return bottom > 0; }
};

// The page lost height to a keyboard: the window keeps the density it was
// fitted at, rather than shrinking for a while.
inline bool PageShortenedByKeyboard(const PageView& view, const TRect& fitted_area,
                                    const Typing& typing) {
  return typing.active() && fitted_area.width > 0 && view.layout.width == fitted_area.width &&
         view.layout.height < fitted_area.height;
}

// Whether an on-screen keyboard covers part of the page: only while the
// person types, in one of two ways. The page itself loses height (Android's
// Firefox: the same width, less height than the window was fitted to), or
// only what the person sees of it does (iOS, Android's Chrome). A page that
// is zoomed into shows less than its area whatever a keyboard does, and the
// browser keeps the focused text box in view itself.
inline bool KeyboardUp(const PageView& view, const TRect& fitted_area, const Typing& typing) {
  if (!typing.active() || view.zoom > 1.001) return false;
  return PageShortenedByKeyboard(view, fitted_area, typing) ||
         view.visible.height < view.layout.height;
}

// The density the window is shown at: on a touch screen as large as the
// area allows; with a mouse the one it asks for (the design's, grown for a
// person's larger text), and smaller only where the area cannot hold that.
inline int PageDensity(const TRect& design, TSize area, bool touch, int wanted) {
  const int fit = DensityToFit(design, area, true);
  return touch ? fit : std::min(fit, wanted);
}

// The window's outer rectangle on the page, from where its layout puts it at
// its density (TForm::OuterRect()). With a mouse it stands there, moved up or
// left just enough where the area is too small; on a touch screen it is
// centred in the area. With a keyboard up it goes up just enough to show the
// bottom of the text box above the keyboard, and never so far that the text
// box's top goes out of view.
inline TRect PlaceOnPage(const TRect& designed, const TRect& area, const PageView& view,
                         bool keyboard, const Typing& typing) {
  TRect outer =
      view.touch ? CentredIn(area, {designed.width, designed.height}) : KeptWithin(designed, area);
  if (keyboard) {
    const int bottom = view.visible.top + view.visible.height;
    const int up =
        std::min(outer.top + typing.bottom - bottom, outer.top + typing.top - view.visible.top);
    if (up > 0) outer.top -= up;
  }
  return outer;
}

}  // namespace classlib::web
