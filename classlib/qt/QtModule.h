#pragma once

// The Qt backend is a loadable module of its own. The program does not link
// the toolkit's libraries: loading them takes tens of milliseconds, and the
// program loads the module when the toolkit starts, which is inside the
// creation handler's pause (see QtLoader.cpp).

namespace classlib {
class Backend;
}

// The module's one entry point: its backend, made on the first call and never
// destroyed, to start on the platform plugin that the display check chose
// (ChooseDisplayPlatform()).
extern "C" classlib::Backend* classlib_qt_backend(const char* platform);

namespace classlib::qt {
inline constexpr char kModuleEntry[] = "classlib_qt_backend";
}
