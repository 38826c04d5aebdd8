#pragma once

// Reaching the Qt widget behind a control, for tests that drive the real
// widgets and for the backend itself.

class QWidget;

namespace classlib {
class TControl;
}

namespace classlib::qt {

// The widget that shows the control on screen, or nullptr before its form has
// been shown. For a form, its top-level window.
QWidget* WidgetOf(const TControl& control);

}  // namespace classlib::qt
