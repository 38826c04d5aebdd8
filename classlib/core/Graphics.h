#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "classlib/core/Geometry.h"

namespace classlib {

// A colour is either an RGB value stored as 0x00BBGGRR, or a system colour: the
// high byte is set and the low byte names one of the desktop's own colours,
// which the backend resolves from the current theme.
using TColor = std::uint32_t;

inline constexpr TColor kSystemColorFlag = 0xFF000000;
inline constexpr TColor clWindowText = kSystemColorFlag | 8;
inline constexpr TColor clBtnFace = kSystemColorFlag | 15;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clBlue = 0xFF0000;

inline constexpr bool IsSystemColor(TColor color) { return (color & kSystemColorFlag) != 0; }
inline constexpr int RedOf(TColor color) { return static_cast<int>(color & 0xFF); }
inline constexpr int GreenOf(TColor color) { return static_cast<int>((color >> 8) & 0xFF); }
inline constexpr int BlueOf(TColor color) { return static_cast<int>((color >> 16) & 0xFF); }

enum TCursor { crDefault = 0, crArrow = -2, crHandPoint = -21 };

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // a set of TFontStyle bits

// A font as a control uses it. Height is in the layout's pixels (at
// kDesignPixelsPerInch) and negative, meaning the height of the characters
// themselves; Size is the same in points. A control shows it at its form's
// density: TControl::ScreenFontHeight().
class TFont final {
 public:
  const std::string& Name() const { return name_; }
  int Height() const { return height_; }
  int Size() const;
  TColor Color() const { return color_; }
  TFontStyles Style() const { return style_; }

  void SetName(const std::string& name);
  void SetHeight(int height);
  void SetSize(int points);
  void SetColor(TColor color);
  void SetStyle(TFontStyles style);

  // Copies every attribute at once, as a child does when it takes its
  // parent's font.
  void Assign(const TFont& other);

  // Called after any attribute changed, so that the owner can redraw.
  void SetOnChange(std::function<void()> on_change) { on_change_ = std::move(on_change); }

 private:
  void Changed();

  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  std::function<void()> on_change_;
};

}  // namespace classlib
