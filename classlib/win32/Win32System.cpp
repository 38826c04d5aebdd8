// The kernel and shell calls, passed on to Windows' own.

#include "classlib/core/Kernel.h"
#include "classlib/core/ShellApi.h"
#include "classlib/win32/Win32Text.h"

// After the class library's headers: <windows.h> defines some of the same
// names (SW_SHOWNORMAL, DEFAULT_CHARSET) as macros.
#include <windows.h>
#include <shellapi.h>

namespace classlib {

// The leading :: reaches Windows' own Sleep; without it this function would call itself without
// end.
void Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file,
                        const char* parameters, const char* directory, int show_command) {
  // The casts bridge the library's handle types and Windows' own. The strings go through as they
  // are, so Windows reads them in the process's ANSI code page, and its result comes back
  // unchanged.
  return reinterpret_cast<HINSTANCE>(::ShellExecuteA(reinterpret_cast<::HWND>(owner), operation,
                                                     file, parameters, directory, show_command));
}

}  // namespace classlib

namespace classlib::win32 {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  // The first call, given no buffer, only counts the UTF-16 units; the second fills the string.
  // The two bytes of "é" count as one unit.
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  // The size is passed explicitly, so no terminator is counted and embedded zero characters are
  // kept.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

}  // namespace classlib::win32
