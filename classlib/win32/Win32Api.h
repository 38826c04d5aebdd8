#pragma once

// The Windows API as the backend uses it. The build reads the headers as the
// oldest Windows it supports (_WIN32_WINNT), so they declare nothing newer;
// what the backend uses of later Windows is looked up as it runs, where the
// system has it, with a fallback where it has not.

#include <utility>

#include <windows.h>

// Windows 8.1 on: a window's monitor changed density. Older Windows never
// send it.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
// Windows 8 on, and 7 with its update KB2533623: a library is looked for in
// the system's folder only. Elsewhere LoadLibraryExW refuses the flag.
#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace classlib::win32 {

// The Windows that first has a function the backend looks up, as
// _WIN32_WINNT numbers it (Windows 10 1607 by its build).
enum class WindowsVersion : unsigned {
  kXp = 0x0501,
  kVista = 0x0600,
  k7 = 0x0601,
  k81 = 0x0603,
  k10Version1607 = 0x0A00'3839,
};

// The Windows the program takes itself to run on, for its run-time lookups:
// in the tests' build, VELKARO_AS_WINDOWS (xp, vista, 7 or 8.1) makes every
// function that Windows lacks missing, so that the fallbacks run on a newer
// Windows. The release reads no environment, and looks up everything.
inline bool LacksFunctionsOf(WindowsVersion introduced) {
#ifdef VELKARO_TEST_SWITCHES
  static const unsigned as_windows = [] {
    wchar_t value[8] = {};
    const DWORD length = GetEnvironmentVariableW(L"VELKARO_AS_WINDOWS", value, 8);
    const std::pair<const wchar_t*, WindowsVersion> names[] = {{L"xp", WindowsVersion::kXp},
                                                               {L"vista", WindowsVersion::kVista},
                                                               {L"7", WindowsVersion::k7},
                                                               {L"8.1", WindowsVersion::k81}};
    if (length > 0 && length < 8)
      for (const auto& [name, version] : names)
        if (lstrcmpW(value, name) == 0) return static_cast<unsigned>(version);
    return ~0u;
  }();
  return static_cast<unsigned>(introduced) > as_windows;
#else
  static_cast<void>(introduced);
  return false;
#endif
}

// The function of that name in a system library, as a pointer of type
// Function; null where this Windows lacks it. A library that the program
// has not loaded is loaded from the system's folder, and stays loaded.
template <class Function>
Function SystemFunction(const wchar_t* library, const char* name, WindowsVersion introduced) {
  if (LacksFunctionsOf(introduced)) return nullptr;
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace classlib::win32
