#pragma once

// Text crosses into the Windows API as UTF-16 and comes back as UTF-8.

#include <string>

namespace classlib::win32 {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace classlib::win32
