#include "classlib/core/Dialogs.h"

#include "classlib/core/Forms.h"
#include "classlib/core/Platform.h"

namespace classlib {

void ShowMessage(const std::string& text) {
  platform::ShowMessageBox(Application->Title(), text);
}

}  // namespace classlib
