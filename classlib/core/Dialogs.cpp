/*
 * Forwards the text to the application object, whose title captions the box.
 */
#include "classlib/core/Dialogs.h"

#include "classlib/core/Forms.h"

namespace classlib {

void ShowMessage(const std::string& text) { Application->ShowMessage(text); }

}  // namespace classlib
