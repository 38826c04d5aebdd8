#pragma once

#include <cstdint>

namespace classlib {

// Opaque handles, as the desktop's own interfaces have them.
struct HWND__;
using HWND = HWND__*;
using HINSTANCE = std::intptr_t;

}  // namespace classlib
