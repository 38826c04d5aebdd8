#include "classlib/core/ShellApi.h"

#include <cstring>

#include "classlib/core/Platform.h"

namespace classlib {

HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char*, const char*,
                        int) {
  if (!file || !*file) return ERROR_FILE_NOT_FOUND;
  // A missing verb means the default one, which for an address is "open".
  if (operation && std::strcmp(operation, "open") != 0) return SE_ERR_NOASSOC;
  return platform::OpenAddress(file) ? 42 : SE_ERR_NOASSOC;
}

}  // namespace classlib
