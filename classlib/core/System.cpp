// The kernel and shell calls that the program makes, passed on to the
// backend.

#include <chrono>
#include <cstring>

#include "classlib/core/Backend.h"
#include "classlib/core/Forms.h"
#include "classlib/core/Kernel.h"
#include "classlib/core/ShellApi.h"
#include "classlib/core/Text.h"

namespace classlib {

// The pause counts from the call: widgets made at its start are part of it.
void Sleep(unsigned milliseconds) {
  using std::chrono::steady_clock;
  const steady_clock::time_point end =
      steady_clock::now() + std::chrono::milliseconds(milliseconds);
  if (TForm::CreatePendingPeers()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - steady_clock::now());
    milliseconds = left.count() > 0 ? static_cast<unsigned>(left.count()) : 0;
  }
  DesktopBackend().Sleep(milliseconds);
}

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
