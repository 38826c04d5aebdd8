#pragma once

// The peer of a form: a top-level Qt window.

#include <memory>

#include "classlib/core/Forms.h"

class QWidget;

namespace classlib::qt {

std::unique_ptr<FormPeer> CreateQtForm(TForm& form);

// The widget that the form's controls sit in.
QWidget* ClientArea(FormPeer& form);

}  // namespace classlib::qt
