#pragma once

#include <string_view>

namespace classlib {

// The resources built into the program (icon, layouts), found by name. The
// program defines the table; the build generates it from resources/ and src/.
// An empty view means there is no resource of that name.
std::string_view FindResource(std::string_view name);

}  // namespace classlib
