/*
 * Pins two startup rules of the class library: how the title follows from the program's path, and
 * how the program ends when a window's layout is refused.
 */
#include <gtest/gtest.h>

#include "classlib/core/Forms.h"

using namespace classlib;

namespace {

TEST(ApplicationTitle, IsTheProgramFileNameUpToItsFirstDotWithTheRestInLowerCase) {
  // The first letter keeps its case and the rest is lowered: "VELKARO.EXE" gives "Velkaro",
  // "vELKARO" gives "velkaro". A name that begins with its dot leaves nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/velkaro", "velkaro"},
      {"C:\\Programs\\Velkaro.exe", "Velkaro"},
      {"VELKARO.EXE", "Velkaro"},
      {"/opt/x/My.Tool.v2.exe", "My"},
      {"./vELKARO", "velkaro"},
      {"/opt/Éclair.BIN", "Éclair"},
      {"/tmp/.hidden", ""},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(DefaultApplicationTitle(path), title) << path;
}

class TBrokenForm final : public TForm {
 public:
  explicit TBrokenForm(TComponent* owner) : TForm(owner) {}
  const char* ClassName() const override { return "TBrokenForm"; }
  std::string_view Layout() const override {
    return "object Broken: TBrokenForm\n  Left = 1\n  Width = wide\nend\n";
  }
};

TEST(ApplicationDeathTest, ABrokenLayoutStopsTheProgramNamingTheLine) {
  TBrokenForm* form = nullptr;
  // The exit happens in a child process, so this one carries on.
  EXPECT_EXIT(Application->CreateForm(form), testing::ExitedWithCode(1),
              "cannot build the window TBrokenForm: line 3: Width expects a number");
}

}  // namespace
