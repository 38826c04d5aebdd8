// Runs the widget tests on Qt's offscreen platform: real widgets, real events,
// no display needed.
//
//   widget_tests [gtest options] [--session-locale=NAME]
//
// The session's locale is C.UTF-8 unless given: the backend reads it once,
// when the toolkit starts.
#include "WidgetTestMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "classlib/core/Backend.h"
#include "classlib/core/Forms.h"

std::string session_locale = "C.UTF-8";

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::string option = "--session-locale=";
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(option, 0) == 0) session_locale = argv[i] + option.size();
  setenv("LC_ALL", session_locale.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  classlib::Application->Initialize();
  // The tests drive the toolkit before any window needs it.
  classlib::StartedBackend();
  return RUN_ALL_TESTS();
}
