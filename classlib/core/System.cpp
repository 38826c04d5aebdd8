// The kernel and shell calls that the program makes, passed on to the
// backend.

#include <cstdint>
#include <cstring>

#include "classlib/core/Backend.h"
#include "classlib/core/Forms.h"
#include "classlib/core/Kernel.h"
#include "classlib/core/ShellApi.h"
#include "classlib/core/Text.h"

namespace classlib {

// The pause counts from the call: what is prepared in it (TForm::
// PrepareDuringPause()) is part of it, and the backend sleeps the rest.
void Sleep(unsigned milliseconds) {
  Backend& backend = DesktopBackend();
  const std::uint64_t started = backend.Milliseconds();
  TForm::PrepareDuringPause();
  // Only the time surely spent counts: a clock of whole milliseconds may say
  // one more than has passed.
  const std::uint64_t ticks = backend.Milliseconds() - started;
  const std::uint64_t spent = ticks > 0 ? ticks - 1 : 0;
  backend.Sleep(spent >= milliseconds ? 0 : static_cast<unsigned>(milliseconds - spent));
}

HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file, const char*,
                        const char*, int show_command) {
  if (!file || !*file) return ERROR_FILE_NOT_FOUND;
  // A missing verb means the default one, which for an address is "open".
  if (operation && std::strcmp(operation, "open") != 0) return SE_ERR_NOASSOC;
  return StartedBackend().OpenAddress(owner, CompleteAddress(file), show_command)
             ? kShellExecuteSucceeded
             : SE_ERR_NOASSOC;
}

}  // namespace classlib
