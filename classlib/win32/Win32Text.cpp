/*
 * Turns the class library's text, colours and fonts into the forms Windows takes, and measures
 * text on a screen device context. Text crosses between UTF-8 and UTF-16 in Widen and Narrow,
 * which the font and window text functions share or complement. A font made here belongs to the
 * caller, and TextMeasure only borrows one, so the measure has to be gone before its font is
 * deleted.
 */
#include "classlib/win32/Win32Text.h"

#include <algorithm>

#include "classlib/core/Backend.h"

namespace classlib::win32 {

std::wstring Widen(const std::string& text) {
  // The conversion call reports failure for a size of zero, so empty text is answered without it.
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::wstring WindowText(HWND window) {
  // One unit more than the length, because Windows also writes a terminator; the resize below cuts
  // it off again.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

int SystemColorIndex(TColor color) { return static_cast<int>(color & 0xFF); }

COLORREF ToColorRef(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(SystemColorIndex(color));
  return RGB(RedOf(color), GreenOf(color), BlueOf(color));
}

// Text is Unicode throughout, so the character set is the desktop's default.
HFONT CreateFontFor(const TFont& font, int height) {
  const TFontStyles style = font.Style();
  return CreateFontW(height, 0, 0, 0, (style & fsBold) ? FW_BOLD : FW_NORMAL,
                     (style & fsItalic) != 0, (style & fsUnderline) != 0,
                     (style & fsStrikeOut) != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     Widen(font.Name()).c_str());
}

// Call this directly after the failed call: another API call in between can replace the error
// code.
void FailWithLastError(const std::string& what) {
  FailStart(what + " (Windows error " + std::to_string(GetLastError()) + ")");
}

// The device context is declared before the font it replaces, and so is ready when the font is
// selected into it.
TextMeasure::TextMeasure(HFONT font)
    : dc_(GetDC(nullptr)), previous_font_(SelectObject(dc_, font)) {}

TextMeasure::~TextMeasure() {
  SelectObject(dc_, previous_font_);
  ReleaseDC(nullptr, dc_);
}

int TextMeasure::Width(const std::wstring& text) const {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  return static_cast<int>(size.cx);
}

int TextMeasure::LineHeight() const {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc_, &metrics);
  return static_cast<int>(metrics.tmHeight);
}

}  // namespace classlib::win32
