// What the core decides for every backend, seen through a fake one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FakeBackend.h"
#include "Unit1.h"
#include "classlib/core/Dialogs.h"
#include "classlib/core/ShellApi.h"
#include "classlib/core/Text.h"
#include "tests/common/EveryKindForm.h"

using namespace classlib;

namespace {

// The program's own window, shown on the fake backend.
class ShownWindowTest : public testing::Test {
 protected:
  // Reset() comes before the form is made, so the record covers this window from its first widget
  // on. Load() already makes the widgets, in the creation handler's pause; Show() then only has to
  // show them.
  void SetUp() override {
    Application->Initialize();
    fake::Backend().Reset();
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Load();
    form_->Show();
  }
  // The line break is a setting of the backend, not part of the record, so Reset() would leave a
  // test's change in place for the next one.
  void TearDown() override { fake::Backend().memo_line_break = "\n"; }

  fake::Record& Seen() { return fake::Backend().record; }

  std::unique_ptr<TForm1> form_;
};

// The window comes first, then the controls that take the focus in tab order, then the labels. The
// focus goes to the first control in that order.
TEST_F(ShownWindowTest, PeersAreCreatedInTabOrderAndTheFocusStartsOnTheCloseButton) {
  const std::vector<std::string> created = {"Form1",  "Button2", "Memo1",  "Button1",
                                            "Label3", "Label4",  "Label5", "Label2",
                                            "Label1", "Label6",  "Label7"};
  EXPECT_EQ(Seen().created, created);
  EXPECT_EQ(Seen().shown, 1);
  EXPECT_EQ(Seen().focused, std::vector<std::string>{"Button2"});
}

TEST_F(ShownWindowTest, LabelsTakeTheSizeOfTheirTextTrailingBlanksIncluded) {
  // "仅支持计算平面" and seven blanks: fourteen characters.
  EXPECT_EQ(form_->Label5->Width(), 14 * fake::kCharWidth);
  // The measured 14 * 6 = 84 pixels replace the width of 105 that the layout gives this label.
  EXPECT_EQ(form_->Label5->Height(), fake::kLineHeight);
  form_->Label5->SetCaption("x");
  EXPECT_EQ(form_->Label5->Width(), fake::kCharWidth) << "measured again after a change";
  EXPECT_EQ(form_->Memo1->Width(), 169) << "only labels size themselves";
}

// The name joins the captions of Label3 and Label4 with one blank, after trimming each. It follows
// a later caption change without the window being shown again.
TEST_F(ShownWindowTest, TheTextBoxIsNamedAfterTheHeadingsAboveIt) {
  EXPECT_EQ(fake::StateOf(*form_->Memo1).accessible_name, "经度 纬度");
  form_->Label4->SetCaption("  北纬 ");
  EXPECT_EQ(fake::StateOf(*form_->Memo1).accessible_name, "经度 北纬");
}

// With 6 pixels a character and 13 a line, the extent is 117 + 210 = 327 wide and 261 + 13 = 274
// high.
TEST_F(ShownWindowTest, TheWindowsExtentHoldsEveryControl) {
  // Label7, measured at 35 characters from 117, reaches lowest and furthest
  // right.
  EXPECT_EQ(form_->ClientExtent(), (TSize{117 + 35 * fake::kCharWidth, 261 + fake::kLineHeight}));
}

TEST_F(ShownWindowTest, TheMessageBoxHasTheTitleAndWrapsAtHalfTheScreen) {
  // Half of 1600 is the 800 expected below; the usual width of 1024 would give 512.
  fake::Backend().screen = {0, 0, 1600, 900};
  ShowMessage("计算结果: 1125.0 平方米");
  ASSERT_EQ(Seen().message_boxes.size(), 1u);
  EXPECT_EQ(Seen().message_boxes[0].caption, "velkaro");
  EXPECT_EQ(Seen().message_boxes[0].text, "计算结果: 1125.0 平方米");
  EXPECT_EQ(Seen().message_boxes[0].wrap_width, 800);
  // The screen lies outside the record and survives Reset(), and the centring test counts on
  // 1024x768 when it runs in the same process.
  fake::Backend().screen = {0, 0, 1024, 768};
}

TEST_F(ShownWindowTest, TheAreaButtonPausesThenAnswers) {
  // Creating the window has already recorded one pause, which would otherwise be counted with the
  // button's.
  Seen().sleeps.clear();
  form_->Button1->Click();
  EXPECT_EQ(Seen().sleeps, std::vector<unsigned>{200});
  ASSERT_EQ(Seen().message_boxes.size(), 1u);
  EXPECT_EQ(Seen().message_boxes[0].text, AreaResultMessage);
}

TEST_F(ShownWindowTest, BothLinksOpenTheCompletedAddressOwnedByTheWindow) {
  form_->Label1->Click();
  form_->Label6->Click();
  ASSERT_EQ(Seen().opened.size(), 2u);
  // The two labels share one handler routine, so both must give the same address, with the web
  // scheme added by the library. The owner is compared as a pointer: the fake handle is the form's
  // own address.
  for (const fake::OpenedAddress& opened : Seen().opened) {
    EXPECT_EQ(opened.address, "http://www.vk.example/GPS/");
    EXPECT_EQ(opened.owner, form_->Handle());
    EXPECT_EQ(opened.show_command, SW_SHOWNORMAL);
  }
}

// The creation handler's pause is when the widgets are made, hidden, so that
// making them costs no time of its own; the backend pauses for the rest.
TEST(CreationPause, MakesTheWidgetsHiddenOnceAndTheBackendPausesForTheRest) {
  fake::Backend().Reset();
  fake::Record& seen = fake::Backend().record;
  TForm1 form(nullptr);
  form.Load();
  EXPECT_EQ(seen.created.size(), 11u) << "the window and its ten controls";
  EXPECT_EQ(seen.shown, 0);
  ASSERT_EQ(seen.sleeps.size(), 1u);
  // An upper bound, as time spent on making widgets may be taken off the 200. The fake clock
  // stands still, so no time is spent here.
  EXPECT_LE(seen.sleeps[0], 200u);
  // FormCreate took its copy first and the widget has held the text since. If the widget's LF
  // breaks did not come back as CR LF, the untouched list would no longer match and the area
  // button would refuse it.
  EXPECT_EQ(InitialText, form.Memo1->Text()) << "read before the text box's widget existed";
  form.Show();
  EXPECT_EQ(seen.created.size(), 11u) << "not made again";
  EXPECT_EQ(seen.shown, 1);
}

// The text box's widget keeps the toolkit's own line breaks; the program
// always sees CR LF, whichever the toolkit uses.
TEST(TextBoxLineBreaks, AreConvertedBetweenTheCoreAndTheWidget) {
  for (const std::string line_break : {"\n", "\r\n"}) {
    SCOPED_TRACE(line_break == "\n" ? "LF" : "CR LF");
    // Set before the form exists, because a fake text box copies the line break when it is created
    // and ignores later changes.
    fake::Backend().memo_line_break = line_break;
    TForm1 form(nullptr);
    form.Load();
    const std::string text = form.Memo1->Text();
    form.Show();
    const std::string& shown = fake::StateOf(*form.Memo1).text;
    // Both sides are truth values: CR LF must be found when the toolkit uses it and must be absent
    // when it uses LF.
    EXPECT_EQ(shown.find("\r\n") != std::string::npos, line_break == "\r\n");
    const std::string first_line = "11429.3266，3703.6402" + line_break;
    EXPECT_EQ(shown.substr(0, first_line.size()), first_line);
    EXPECT_EQ(form.Memo1->Text(), text) << "the same text back";
    // With an LF widget, the text is stored as "a\nb\rc\n", and on reading each LF becomes CR LF,
    // so the last break comes back longer than it was set. With a CR LF widget nothing is
    // converted in either direction.
    form.Memo1->SetText("a\r\nb\rc\n");
    EXPECT_EQ(form.Memo1->Text(), line_break == "\n" ? "a\r\nb\rc\r\n" : "a\r\nb\rc\n")
        << "lone CR and LF stay what the widget makes of them";
  }
  // No fixture restores the setting for this test, so it does so itself.
  fake::Backend().memo_line_break = "\n";
}

// A form without registered fields, so its layout can describe the window alone: a control in it
// would be refused for want of a field. Layout() returns a view into layout_, which therefore has
// to live as long as the form.
class TPlainForm final : public TForm {
 public:
  explicit TPlainForm(std::string layout) : TForm(nullptr), layout_(std::move(layout)) {}
  const char* ClassName() const override { return "TPlainForm"; }
  std::string_view Layout() const override { return layout_; }

 private:
  std::string layout_;
};

// Four controls that take the focus, A to D in the layout's order.
class TTabForm final : public TForm {
 public:
  TButton* A = nullptr;
  TButton* B = nullptr;
  TMemo* C = nullptr;
  TButton* D = nullptr;
  explicit TTabForm(std::string layout) : TForm(nullptr), layout_(std::move(layout)) {
    // The names must be those in the layout. A registered field whose control is missing makes
    // loading fail, so each layout for this form has to contain all four.
    Field("A", A);
    Field("B", B);
    Field("C", C);
    Field("D", D);
  }
  const char* ClassName() const override { return "TTabForm"; }
  std::string_view Layout() const override { return layout_; }

 private:
  std::string layout_;
};

// Initialize() leaves the toolkit alone, and the core starts it once, when it
// first needs it: in the creation handler's pause, before the widgets it
// makes there, or else before the window is shown. Each case runs in a fresh
// process, in which the toolkit has not started yet.
TEST(ToolkitStartDeathTest, WaitsForThePauseOrTheFirstShow) {
  // In this style the child runs the test program anew instead of forking, so a toolkit start from
  // an earlier test in this process cannot be counted.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Runs in the child and reports through standard error, which EXPECT_EXIT matches. The backend
  // is held by reference, so each line prints the count as it stands at that step.
  const auto starts_when = [](auto make_form) {
    const fake::FakeBackend& backend = fake::Backend();
    Application->Initialize();
    std::fprintf(stderr, "initialized: %d; ", backend.starts);
    const auto form = make_form();
    form->Load();
    std::fprintf(stderr, "loaded: %d; ", backend.starts);
    form->Show();
    std::fprintf(stderr, "shown: %d, after %zu widgets", backend.starts,
                 backend.created_before_start);
    std::exit(0);
  };
  // This form has a creation handler that pauses, so the toolkit starts during Load(). The plain
  // form below has none, and its start waits for Show(). Neither has a widget by then.
  EXPECT_EXIT(starts_when([] { return std::make_unique<TForm1>(nullptr); }),
              testing::ExitedWithCode(0), "initialized: 0; loaded: 1; shown: 1, after 0 widgets");
  EXPECT_EXIT(
      starts_when([] { return std::make_unique<TPlainForm>("object Form: TPlainForm\nend\n"); }),
      testing::ExitedWithCode(0), "initialized: 0; loaded: 0; shown: 1, after 0 widgets");
}

// Each class of control that a layout may hold gets its peer from the
// backend's table; a class that a backend lacks ends the start by name
// rather than leaving the control without one.
TEST(ControlKindsDeathTest, EachHasItsPeerAndOneTheBackendLacksEndsTheStartByName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto show_every_kind = [](const std::string& withheld_class) {
    fake::FakeBackend& backend = fake::Backend();
    backend.Reset();
    backend.withheld_class = withheld_class;
    TEveryKindForm form(nullptr);
    form.Load();
    form.Show();
    std::fprintf(stderr, "peers: %zu for %zu controls", backend.record.created.size() - 1,
                 form.Controls().size());
    std::exit(0);
  };
  TEveryKindForm form(nullptr);
  form.Load();
  const std::string controls = std::to_string(form.Controls().size());
  EXPECT_EXIT(show_every_kind(""), testing::ExitedWithCode(0),
              "peers: " + controls + " for " + controls + " controls");
  EXPECT_EXIT(show_every_kind("TMemo"), testing::ExitedWithCode(1),
              "the toolkit has no control of the class TMemo");
}

TEST(TabOrder, AControlWithoutOneTakesItsPlaceInCreationOrder) {
  struct Case {
    // Per control: its TabOrder, "" for none, or "off" for no tab stop.
    std::vector<std::string> orders;
    std::string expected;
  };
  const Case cases[] = {
      {{"", "", "", ""}, "ABCD"},     // none: the layout's order
      {{"2", "1", "0", ""}, "CBAD"},  // D after those created before it
      {{"", "0", "", ""}, "BACD"},    // B placed first
      {{"", "", "", "1"}, "ADBC"},    // D placed second
      // B is no tab stop, but it takes its number all the same: C's is 2,
      // the one that D is given, which comes first.
      {{"", "off", "", "2"}, "ADC"},
  };
  const char* names[] = {"A", "B", "C", "D"};
  const char* classes[] = {"TButton", "TButton", "TMemo", "TButton"};
  for (const Case& c : cases) {
    std::string layout = "object F: TTabForm\n";
    for (int i = 0; i < 4; ++i) {
      layout += std::string("  object ") + names[i] + ": " + classes[i] + "\n";
      if (c.orders[i] == "off")
        layout += "    TabStop = False\n";
      else if (!c.orders[i].empty())
        layout += "    TabOrder = " + c.orders[i] + "\n";
      layout += "  end\n";
    }
    TTabForm form(layout + "end\n");
    form.Load();
    std::string order;
    for (const TWinControl* control : form.TabList()) order += control->Name();
    EXPECT_EQ(order, c.expected) << layout;
  }
}

TEST(FormPlacement, IsWhereDesignedOrCentredOnTheScreen) {
  const std::string size = "  Left = 263\n  Top = 180\n  Width = 345\n  Height = 322\n";
  TPlainForm designed("object F: TPlainForm\n" + size + "end\n");
  designed.Load();
  EXPECT_EQ(designed.OuterRect(), (TRect{263, 180, 345, 322}));
  // Centring overrides Left and Top: (1024 - 345) / 2 = 339, with the half pixel dropped, and (768
  // - 322) / 2 = 223.
  TPlainForm centred("object F: TPlainForm\n" + size + "  Position = poScreenCenter\nend\n");
  centred.Load();
  EXPECT_EQ(centred.OuterRect(), (TRect{339, 223, 345, 322})) << "on 1024x768";
}

// By the convention of this call, a result above 32 means success and smaller ones are error
// codes. A null verb counts as "open".
TEST(ShellExecute, OpensOnlyWithTheOpenVerbAndSaysWhetherItWasHandedOn) {
  fake::Backend().Reset();
  EXPECT_GT(ShellExecuteA(nullptr, "open", "www.vk.example/GPS/", nullptr, nullptr, 1), 32);
  EXPECT_GT(ShellExecuteA(nullptr, nullptr, "https://x.example/", nullptr, nullptr, 1), 32);
  EXPECT_EQ(ShellExecuteA(nullptr, "print", "www.vk.example/GPS/", nullptr, nullptr, 1),
            SE_ERR_NOASSOC);
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 1), ERROR_FILE_NOT_FOUND);
  // Reset() does not touch this switch, so it is turned back on below for the tests that follow.
  fake::Backend().open_succeeds = false;
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "www.vk.example/GPS/", nullptr, nullptr, 1),
            SE_ERR_NOASSOC);
  fake::Backend().open_succeeds = true;
  // The two successes and the failed attempt reached the backend; the "print" verb and the empty
  // address were turned away before it.
  ASSERT_EQ(fake::Backend().record.opened.size(), 3u);
  EXPECT_EQ(fake::Backend().record.opened[1].address, "https://x.example/");
}

// A colon alone does not make a scheme: one before a port number or after a slash still gets the
// web scheme added. A mail address has a scheme without slashes and stays as it is, and so does
// one in capitals.
TEST(CompleteAddress, AddsTheWebSchemeOnlyWhereThereIsNone) {
  const std::pair<const char*, const char*> cases[] = {
      {"www.vk.example/GPS/", "http://www.vk.example/GPS/"},
      {"http://www.vk.example/GPS/", "http://www.vk.example/GPS/"},
      {"HTTPS://x.example", "HTTPS://x.example"},
      {"mailto:someone@x.example", "mailto:someone@x.example"},
      {"localhost:8080/x", "http://localhost:8080/x"},
      {"x.example/a:b", "http://x.example/a:b"},
  };
  for (const auto& [address, completed] : cases)
    EXPECT_EQ(CompleteAddress(address), completed) << address;
}

TEST(TextRules, LineBreaksAndBlanks) {
  EXPECT_EQ(ReplaceLineBreaks("a\r\nb\r\n", "\r\n", "\n"), "a\nb\n");
  // Each LF is replaced, even one that already follows a CR, so "b\r\n" becomes "b\r\r\n". Callers
  // must know which line break the text uses before converting it.
  EXPECT_EQ(ReplaceLineBreaks("a\nb\r\n\n", "\n", "\r\n"), "a\r\nb\r\r\n\r\n");
  EXPECT_EQ(TrimBlanks("  作者主页:     "), "作者主页:");
  // Text made of blanks alone, tabs included, trims to an empty string.
  EXPECT_EQ(TrimBlanks(" \t "), "");
}

}  // namespace
