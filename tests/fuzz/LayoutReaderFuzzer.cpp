// Feeds arbitrary text to the layout reader: it must either read it or
// refuse it with a LayoutError, and never crash, hang or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "classlib/core/Layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    classlib::ParseLayout(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const classlib::LayoutError&) {
  }
  return 0;
}
