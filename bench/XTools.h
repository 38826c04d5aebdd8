#pragma once
// What the two X measuring helpers share: the clock, failing, reading a
// window's title, and summing up a series of times.
#include <X11/Xlib.h>
#include <errno.h>  // program_invocation_short_name

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace xtools {

inline double NowMs() {
  using Ms = std::chrono::duration<double, std::milli>;
  return Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  std::exit(1);
}

// A window can vanish between its notification and our question about it;
// Xlib's default handler would end the helper for that.
inline int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The window's title as Qt and Wine set it, in UTF-8; empty for windows
// without one. Xlib keeps the atoms it has interned, so asking is cheap.
inline std::string Title(Display* display, Window window) {
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, net_wm_name, 0, 256, False, utf8_string, &type, &format,
                         &count, &after, &data) == Success &&
      data)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return title;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "median (least..most)", in milliseconds.
inline std::string Summary(const std::vector<double>& values) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f (%.1f..%.1f)", Median(values),
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
  return text;
}

}  // namespace xtools
