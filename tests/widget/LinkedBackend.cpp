// The widget tests link the Qt backend straight in, rather than loading its
// module as the program does: they drive its widgets themselves.
#include "classlib/core/Backend.h"
#include "classlib/qt/QtDisplay.h"
#include "classlib/qt/QtModule.h"

classlib::Backend& classlib::DesktopBackend() {
  static Backend* const backend = classlib_qt_backend(qt::ChooseDisplayPlatform().c_str());
  return *backend;
}
