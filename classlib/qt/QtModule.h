#pragma once

// The Qt backend is a loadable module of its own. The program does not link
// the toolkit's libraries: loading them takes tens of milliseconds, and the
// program loads the module when the toolkit starts, which is inside the
// creation handler's pause (see QtLoader.cpp).

namespace classlib {
class Backend;
}

// The module's one entry point: its backend, made on the first call and never
// destroyed.
extern "C" classlib::Backend* classlib_qt_backend();

namespace classlib::qt {
inline constexpr char kModuleEntry[] = "classlib_qt_backend";
}
