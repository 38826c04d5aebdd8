/*
 * Each setter stores a new value and reports it through Changed, but returns early when the value
 * is the same, so the owner isn't asked to redraw for nothing.
 */
#include "classlib/core/Graphics.h"

namespace classlib {

int TFont::Size() const { return MulDivRounded(-height_, 72, kDesignPixelsPerInch); }

void TFont::SetName(const std::string& name) {
  if (name_ == name) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height_ == height) return;
  height_ = height;
  Changed();
}

// The minus sign keeps the height negative, and Size negates it back.
void TFont::SetSize(int points) { SetHeight(-MulDivRounded(points, kDesignPixelsPerInch, 72)); }

void TFont::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style_ == style) return;
  style_ = style;
  Changed();
}

// The callback stays with its own font; Changed runs once, even when nothing differs.
void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  Changed();
}

void TFont::Changed() {
  if (on_change_) on_change_();
}

}  // namespace classlib
