// The widget tests link the Qt backend straight in, rather than loading its
// module as the program does: they drive its widgets themselves.
#include "classlib/core/Backend.h"
#include "classlib/qt/QtModule.h"

classlib::Backend& classlib::DesktopBackend() { return *classlib_qt_backend(); }
