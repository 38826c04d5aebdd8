#pragma once

#include "classlib/core/Handles.h"

namespace classlib {

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr HINSTANCE ERROR_FILE_NOT_FOUND = 2;
inline constexpr HINSTANCE SE_ERR_NOASSOC = 31;
// Any value above 32 means success; this is the one the class library gives.
inline constexpr HINSTANCE kShellExecuteSucceeded = 42;

// Asks the desktop to perform a verb on an address; "open" (or no verb) on a
// web address opens it in the default browser. An address without a scheme
// is completed as the desktop would guess it ("www.host.example/x" becomes
// "http://www.host.example/x"). Parameters and folder are not used. Nothing
// passes through a command shell. Returns a value above 32 when the request
// was handed on, otherwise an error code.
HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file, const char* parameters,
                        const char* directory, int show_command);

}  // namespace classlib
