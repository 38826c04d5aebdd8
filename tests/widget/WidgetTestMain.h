#pragma once

#include <string>

// The locale the widget tests run in, as given to the test program.
extern std::string session_locale;
