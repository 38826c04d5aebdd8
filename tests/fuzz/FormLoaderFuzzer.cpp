// Builds the program's own window from arbitrary layouts, with no display:
// every layout either builds the window or is refused with a LayoutError.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Unit1.h"
#include "classlib/core/Layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TForm1 form(nullptr);
  try {
    form.LoadLayout(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const classlib::LayoutError&) {
  }
  return 0;
}
