// The kernel and shell calls that the program makes, passed on to the
// backend.

#include <cstring>

#include "classlib/core/Backend.h"
#include "classlib/core/Kernel.h"
#include "classlib/core/ShellApi.h"
#include "classlib/core/Text.h"

namespace classlib {

void Sleep(unsigned milliseconds) { DesktopBackend().Sleep(milliseconds); }

HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file, const char*,
                        const char*, int show_command) {
  if (!file || !*file) return ERROR_FILE_NOT_FOUND;
  // A missing verb means the default one, which for an address is "open".
  if (operation && std::strcmp(operation, "open") != 0) return SE_ERR_NOASSOC;
  return DesktopBackend().OpenAddress(owner, CompleteAddress(file), show_command)
             ? kShellExecuteSucceeded
             : SE_ERR_NOASSOC;
}

}  // namespace classlib
