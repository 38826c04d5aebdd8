#pragma once

#include <string>

namespace classlib {

// The plain message box: modal to the application, no icon, one OK button
// that Enter and Esc also press, the application's title as its caption,
// centred on the screen, the text wrapped at half the screen's width. Returns
// when the user has dismissed it.
void ShowMessage(const std::string& text);

}  // namespace classlib
