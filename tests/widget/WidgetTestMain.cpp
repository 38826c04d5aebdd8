// Runs the widget tests on Qt's offscreen platform: real widgets, real events,
// no display needed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "classlib/core/Forms.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  classlib::Application->Initialize();
  return RUN_ALL_TESTS();
}
