// The name that assistive technology announces the text box by: the row of
// labels directly above it, worked out by the core for every backend.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "FakeBackend.h"
#include "classlib/core/Forms.h"

using namespace classlib;

namespace {

// A form of its own, so that each case can place the labels around the text
// box differently.
class THeadingForm final : public TForm {
 public:
  TMemo* Memo1 = nullptr;
  TLabel* LabelA = nullptr;
  TLabel* LabelB = nullptr;
  TLabel* LabelC = nullptr;
  TButton* Button1 = nullptr;

  explicit THeadingForm(const std::string& layout) : TForm(nullptr), layout_(layout) {
    Field("Memo1", Memo1);
    Field("LabelA", LabelA);
    Field("LabelB", LabelB);
    Field("LabelC", LabelC);
    Field("Button1", Button1);
  }
  const char* ClassName() const override { return "THeadingForm"; }
  std::string_view Layout() const override { return layout_; }

 private:
  std::string layout_;
};

struct Place {
  int left;
  int top;
  const char* caption;
};

struct HeadingCase {
  const char* what;
  Place a, b, c;
  Place button;  // 80x25
  const char* name;
};

void PrintTo(const HeadingCase& heading, std::ostream* out) { *out << heading.what; }

std::string LabelBlock(const char* name, const Place& place) {
  return std::string("  object ") + name + ": TLabel\n    Left = " + std::to_string(place.left) +
         "\n    Top = " + std::to_string(place.top) + "\n    Caption = '" + place.caption +
         "'\n  end\n";
}

// The text box always spans 100..300 across and 100..200 down.
std::string HeadingLayout(const HeadingCase& heading) {
  return "object Form: THeadingForm\n  Width = 500\n  Height = 400\n  Font.Height = -11\n"
         "  object Memo1: TMemo\n    Left = 100\n    Top = 100\n    Width = 200\n"
         "    Height = 100\n  end\n" +
         LabelBlock("LabelA", heading.a) + LabelBlock("LabelB", heading.b) +
         LabelBlock("LabelC", heading.c) +
         "  object Button1: TButton\n    Left = " + std::to_string(heading.button.left) +
         "\n    Top = " + std::to_string(heading.button.top) +
         "\n    Width = 80\n    Height = 25\n"
         "    Caption = 'OK'\n  end\nend\n";
}

class TextBoxHeadingTest : public testing::TestWithParam<HeadingCase> {};

TEST_P(TextBoxHeadingTest, NamesTheTextBoxAfterTheLabelsDirectlyAboveIt) {
  const HeadingCase& heading = GetParam();
  THeadingForm form(HeadingLayout(heading));
  form.Load();
  form.Show();
  EXPECT_EQ(fake::StateOf(*form.Memo1).accessible_name, heading.name);
}

constexpr Place kAway = {420, 350, "远处"};

// Each case places label A, label B, label C and the button, and names what the
// text box is then called; kept by hand at two lines a case, so that it reads as a table.
// clang-format off
const HeadingCase kHeadingCases[] = {
    {"a row above, named from left to right",
     {220, 80, "乙  "}, {110, 82, "甲"}, kAway, {420, 10, ""}, "甲 乙"},
    {"a label beside the box is not part of it",
     {110, 80, "甲"}, {310, 80, "旁"}, {310, 120, "侧"}, {420, 10, ""}, "甲"},
    {"only the nearest row above counts",
     {110, 80, "近"}, {200, 50, "远"}, kAway, {420, 10, ""}, "近"},
    {"a button between the labels and the box",
     {110, 40, "甲"}, {200, 40, "乙"}, kAway, {150, 65, ""}, ""},
    {"labels above but off to the side",
     {10, 80, "甲"}, {320, 80, "乙"}, kAway, {420, 10, ""}, ""},
    {"labels only below the box",
     {110, 210, "甲"}, {200, 210, "乙"}, kAway, {420, 10, ""}, ""},
    {"blank captions are left out",
     {110, 80, "   "}, {200, 80, " 乙 "}, kAway, {420, 10, ""}, "乙"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Layouts, TextBoxHeadingTest, testing::ValuesIn(kHeadingCases),
                         [](const testing::TestParamInfo<HeadingCase>& param_info) {
                           std::string name = param_info.param.what;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(TextBoxHeading, FollowsACaptionThatChanges) {
  THeadingForm form(
      HeadingLayout({"", {110, 80, "甲"}, {200, 80, "乙"}, kAway, {420, 10, ""}, ""}));
  form.Load();
  form.Show();
  form.LabelB->SetCaption("丁");
  EXPECT_EQ(fake::StateOf(*form.Memo1).accessible_name, "甲 丁");
}

// The rule is every control's, not the text box's: any kind that shows no
// caption of its own (its class refuses one) is named after its heading,
// and a kind that shows one keeps it.
class TCaptionlessBox final : public TWinControl {
 public:
  using TWinControl::TWinControl;
  const char* ClassName() const override { return "TCaptionlessBox"; }
  const PropertyTable& Properties() const override {
    static const PropertyTable table{&TWinControl::Properties(), {Refused("Caption")}};
    return table;
  }
};

class TOneLabelForm final : public TForm {
 public:
  TLabel* LabelA = nullptr;
  TOneLabelForm() : TForm(nullptr) { Field("LabelA", LabelA); }
  const char* ClassName() const override { return "TOneLabelForm"; }
  std::string_view Layout() const override { return layout_; }

 private:
  std::string layout_ =
      "object F: TOneLabelForm\n" + LabelBlock("LabelA", {24, 8, "经度"}) + "end\n";
};

TEST(AccessibleName, AnyKindWithoutACaptionIsNamedAfterTheLabelsAboveIt) {
  fake::Backend().Reset();
  TOneLabelForm form;
  form.Load();
  form.Show();  // the label measures its caption
  TCaptionlessBox box(&form);
  box.SetParent(&form);
  box.SetBounds(24, 40, 100, 100);
  EXPECT_FALSE(box.ShowsCaption());
  EXPECT_EQ("经度", box.AccessibleName());
  TButton button(&form);
  button.SetParent(&form);
  button.SetBounds(24, 150, 80, 25);
  button.SetCaption(" 关闭 ");
  EXPECT_EQ("关闭", button.AccessibleName());
}

}  // namespace
