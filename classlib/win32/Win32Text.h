#pragma once

// What the Windows API takes and gives in forms of its own: text as UTF-16,
// colours as COLORREF, fonts as HFONT.
//
// Include it after the class library's headers: <windows.h> defines some of
// their names (MessageBox, FindResource) as macros.

#include <string>

#include "classlib/core/Graphics.h"
#include "classlib/win32/Win32Api.h"

namespace classlib::win32 {

// The class library's HWND is opaque; within the backend it is Windows' own.
using HWND = ::HWND;

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// The text of a window of this process.
std::wstring WindowText(HWND window);

// The colour as GDI draws it; a system colour as the desktop's theme has it now.
COLORREF ToColorRef(TColor color);
// The index of a system colour for GetSysColor and GetSysColorBrush.
int SystemColorIndex(TColor color);

// A new font, at this height in pixels (a control's ScreenFontHeight()); the
// caller deletes it.
HFONT CreateFontFor(const TFont& font, int height);

// Ends the program as it cannot start, with what failed and the error Windows
// gave for it.
[[noreturn]] void FailWithLastError(const std::string& what);

// Measures text in one font, as it is drawn on the screen.
class TextMeasure final {
 public:
  explicit TextMeasure(HFONT font);
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  int Width(const std::wstring& text) const;
  // The height of a line: the font's ascent and descent.
  int LineHeight() const;

 private:
  HDC dc_;
  HGDIOBJ previous_font_;
};

}  // namespace classlib::win32
