#pragma once

#include <algorithm>

namespace classlib {

struct TSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const TSize& a, const TSize& b) {
    return a.width == b.width && a.height == b.height;
  }
  friend bool operator!=(const TSize& a, const TSize& b) { return !(a == b); }
};

// A rectangle by its top-left corner and its size.
struct TRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
  }
  friend bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }
};

// Where a rectangle of this size sits centred on the area; halves round
// towards the area's top left.
inline TRect CentredIn(const TRect& area, TSize size) {
  return {area.left + (area.width - size.width) / 2, area.top + (area.height - size.height) / 2,
          size.width, size.height};
}

// The density at which a layout gives every place, size and font height.
inline constexpr int kDesignPixelsPerInch = 96;

// The rounding rule of every scaling, in one place: to the nearest pixel,
// halves away from zero. It is symmetric, so a font height, which is given
// negative, scales to the same magnitude as its positive counterpart, and it
// rounds as the system's own MulDiv does.
inline int MulDivRounded(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

// A coordinate, length or font height given in the layout's pixels, in the
// pixels of a screen of this density.
inline int ScaleToDensity(int design_pixels, int pixels_per_inch) {
  return MulDivRounded(design_pixels, pixels_per_inch, kDesignPixelsPerInch);
}

// A length measured on a screen of this density, in the layout's pixels.
inline int ScaleFromDensity(int screen_pixels, int pixels_per_inch) {
  return MulDivRounded(screen_pixels, kDesignPixelsPerInch, pixels_per_inch);
}

// A rectangle scales by its edges, not by its corner and its size: every edge
// then lies within half a pixel of its exact place, and two rectangles that
// touch in the layout touch at every density, with neither a gap nor an
// overlap between them. The size may differ by one pixel from the size scaled
// on its own.
inline TRect ScaleToDensity(const TRect& design, int pixels_per_inch) {
  const int left = ScaleToDensity(design.left, pixels_per_inch);
  const int top = ScaleToDensity(design.top, pixels_per_inch);
  const int right = ScaleToDensity(design.left + design.width, pixels_per_inch);
  const int bottom = ScaleToDensity(design.top + design.height, pixels_per_inch);
  return {left, top, right - left, bottom - top};
}

// The density at which a window designed at this outer rectangle (at 96
// pixels per inch) fits wholly within an area of this size: the largest one
// that does when `grow` is set, else the design's own density wherever that
// fits and the largest smaller one that fits where it does not. A window too
// big for any area still shows at a quarter of its size.
inline int DensityToFit(const TRect& design, TSize area, bool grow) {
  constexpr int kSmallest = kDesignPixelsPerInch / 4;
  if (design.width <= 0 || design.height <= 0) return kDesignPixelsPerInch;
  int density = static_cast<int>(
      std::min(static_cast<long long>(area.width) * kDesignPixelsPerInch / design.width,
               static_cast<long long>(area.height) * kDesignPixelsPerInch / design.height));
  if (!grow) density = std::min(density, kDesignPixelsPerInch);
  // The rectangle scales by its edges, so its size may be a pixel more than
  // the exact scaling that chose the density.
  for (; density > kSmallest; --density) {
    const TRect scaled = ScaleToDensity(design, density);
    if (scaled.width <= area.width && scaled.height <= area.height) break;
  }
  return std::max(density, kSmallest);
}

// The rectangle moved up and left just enough to lie within the area, and
// then down and right where the area's top left is still further on: one
// larger than the area keeps its top left corner in view.
inline TRect KeptWithin(TRect rect, const TRect& area) {
  rect.left = std::max(std::min(rect.left, area.left + area.width - rect.width), area.left);
  rect.top = std::max(std::min(rect.top, area.top + area.height - rect.height), area.top);
  return rect;
}

}  // namespace classlib
