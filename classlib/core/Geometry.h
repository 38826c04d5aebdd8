#pragma once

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

}  // namespace classlib
