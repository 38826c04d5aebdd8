// The kernel and shell calls, as a Qt desktop provides them.

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstring>
#include <thread>

#include "classlib/core/Kernel.h"
#include "classlib/core/ShellApi.h"

namespace classlib {

void Sleep(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Qt hands addresses to xdg-open as a single argument, with no command shell
// between. Qt takes an address without a scheme for a file path, so the scheme
// is completed first, as the desktop guesses it for an address typed by hand.
HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char*, const char*,
                        int) {
  if (!file || !*file) return ERROR_FILE_NOT_FOUND;
  // A missing verb means the default one, which for an address is "open".
  if (operation && std::strcmp(operation, "open") != 0) return SE_ERR_NOASSOC;
  const QUrl address = QUrl::fromUserInput(QString::fromUtf8(file));
  return QDesktopServices::openUrl(address) ? 42 : SE_ERR_NOASSOC;
}

}  // namespace classlib
