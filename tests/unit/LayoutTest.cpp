/*
 * Follows a layout from text to window in three stages. ParseLayout() alone is given sound and
 * broken text, then TProbeForm loads small layouts to test how objects bind to fields and
 * handlers, and last TForm1 loads the program's own layout. Errors are checked by line number as
 * well as message, so adding or removing a line in a test's layout text shifts the expected
 * numbers. One further test compares the classes' property tables with the documentation page.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Unit1.h"
#include "classlib/core/Forms.h"
#include "classlib/core/Layout.h"
#include "classlib/core/Resources.h"

using namespace classlib;

namespace {

TEST(LayoutReader, ReadsEveryKindOfValue) {
  // The text mixes each form of value with the traps around it: a comment line before the root, a
  // doubled quote, trailing blanks inside a string, an empty set and an empty list entry.
  const LayoutObject root = ParseLayout(
      "# a comment line\n"
      "object Form1: TForm1\n"
      "  Left = -12\n"
      "  Caption = 'it''s 经度  '\n"
      "  Font.Style = [fsBold, fsUnderline]\n"
      "  Empty = []\n"
      "  object Memo1: TMemo\n"
      "    Lines.Strings = (\n"
      "      'a，b'\n"
      "      '')\n"
      "    OnClick = Memo1Click\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(root.name, "Form1");
  EXPECT_EQ(root.class_name, "TForm1");
  EXPECT_EQ(root.line, 2);
  // Left, Caption, Font.Style and Empty; what stands inside Memo1 belongs to the child and must
  // not be counted here.
  ASSERT_EQ(root.properties.size(), 4u);
  EXPECT_EQ(root.properties[0].value.integer, -12);
  EXPECT_EQ(root.properties[1].value.text, "it's 经度  ");
  EXPECT_EQ(root.properties[1].line, 4);
  EXPECT_EQ(root.properties[2].value.items, (std::vector<std::string>{"fsBold", "fsUnderline"}));
  EXPECT_EQ(root.properties[3].value.kind, LayoutValue::Kind::Set);
  EXPECT_TRUE(root.properties[3].value.items.empty());
  ASSERT_EQ(root.children.size(), 1u);
  const LayoutObject& memo = root.children[0];
  EXPECT_EQ(memo.properties[0].name, "Lines.Strings");
  // The empty string is an entry of its own, and the bracket that closes the list may follow it on
  // the same line.
  EXPECT_EQ(memo.properties[0].value.items, (std::vector<std::string>{"a，b", ""}));
  EXPECT_EQ(memo.properties[1].value.kind, LayoutValue::Kind::Identifier);
  EXPECT_EQ(memo.properties[1].value.text, "Memo1Click");
}

struct BrokenLayout {
  const char* what;
  const char* text;
  int line;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its description;
// without it the parameter would be printed as raw bytes.
void PrintTo(const BrokenLayout& broken, std::ostream* out) { *out << broken.what; }

class BrokenLayoutTest : public testing::TestWithParam<BrokenLayout> {};

TEST_P(BrokenLayoutTest, IsRejectedWithItsLine) {
  const BrokenLayout& broken = GetParam();
  try {
    // Only LayoutError counts as a rejection: an exception of another type leaves the test body
    // and fails the test.
    ParseLayout(broken.text);
    FAIL() << "accepted: " << broken.what;
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.Line(), broken.line) << error.what();
    EXPECT_NE(std::string(error.what()).find(broken.message), std::string::npos) << error.what();
    // rfind() with position 0 can match only at the very start, so this demands that the message
    // begins with "line N: " and not merely that it contains it.
    EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(broken.line) + ": ", 0), 0u)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenLayoutTest,
    testing::Values(
        BrokenLayout{"empty", "  \n# nothing\n", 3, "empty"},
        BrokenLayout{"string not closed", "object A: TForm1\n  Caption = 'abc\nend\n", 2,
                     "string not closed"},
        BrokenLayout{"invalid UTF-8", "object A: TForm1\n\n  Caption = '\xE7\xBB'\nend\n", 3,
                     "UTF-8"},
        BrokenLayout{"a UTF-16 surrogate", "object A: TForm1\n  Caption = '\xED\xA0\x80'\nend\n", 2,
                     "UTF-8"},
        BrokenLayout{"an overlong 3-byte form",
                     "object A: TForm1\n  Caption = '\xE0\x80\xAF'\nend\n", 2, "UTF-8"},
        BrokenLayout{"an overlong 4-byte form",
                     "object A: TForm1\n  Caption = '\xF0\x80\x80\xAF'\nend\n", 2, "UTF-8"},
        BrokenLayout{"a code point above U+10FFFF",
                     "object A: TForm1\n  Caption = '\xF4\x90\x80\x80'\nend\n", 2, "UTF-8"},
        BrokenLayout{"lead byte F5", "object A: TForm1\n  Caption = '\xF5\x80\x80\x80'\nend\n", 2,
                     "UTF-8"},
        BrokenLayout{"object without end", "object A: TForm1\n  object B: TLabel\n  end\n", 1,
                     "no matching 'end'"},
        BrokenLayout{"end too many", "object A: TForm1\nend\nend\n", 3, "after the end"},
        BrokenLayout{"missing =", "object A: TForm1\n  Left 12\nend\n", 2, "expected '='"},
        BrokenLayout{"missing value", "object A: TForm1\n  Left =\nend\n", 3, "expected a value"},
        BrokenLayout{"stray character", "object A: TForm1\n  Left = 1;\nend\n", 2,
                     "unexpected character ';'"},
        BrokenLayout{"set not closed", "object A: TForm1\n  Font.Style = [fsBold\nend\n", 3,
                     "expected ','"},
        BrokenLayout{"number in a list", "object A: TMemo\n  Lines.Strings = ('a' 1)\nend\n", 2,
                     "expected a string or ')'"},
        BrokenLayout{"missing class", "object A\nend\n", 2, "expected ':'"}),
    [](const testing::TestParamInfo<BrokenLayout>& param_info) {
      // GoogleTest accepts only letters, digits and underscores in a case name, so "missing ="
      // becomes "missing__". Two descriptions that differ only in other characters would collide,
      // and names must be unique within the suite.
      std::string name = param_info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// docs/layout.md lists each class's properties as the class declares them:
// a property added, removed or retyped fails here until the page says so.
TEST(LayoutReader, TheDocumentationListsEveryPropertyAsTheClassesDeclareIt) {
  // Builds the whole section as the page should hold it, blank lines included, since the final
  // comparison is exact to the character.
  std::string expected;
  for (const auto& [class_name, table] : LayoutPropertyTables()) {
    expected += "\n### " + std::string(class_name) + "\n\n";
    const std::vector<const PropertyRow*> rows = table->All();
    if (rows.empty()) expected += "No properties.\n";
    for (const PropertyRow* row : rows)
      expected += "- `" + std::string(row->name) +
                  "`: " + std::string(DescribePropertyType(row->type)) + "\n";
  }
  std::ifstream file(VELKARO_SOURCE_DIR "/docs/layout.md");
  ASSERT_TRUE(file) << "cannot read docs/layout.md";
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string start = "<!-- properties: from the classes' tables -->\n";
  const std::string end = "<!-- end of properties -->";
  const std::size_t from = page.find(start);
  const std::size_t to = page.find(end);
  ASSERT_NE(from, std::string::npos) << "docs/layout.md has no " << start;
  ASSERT_NE(to, std::string::npos) << "docs/layout.md has no " << end;
  // The start marker includes its line break, so the section begins right after it with the blank
  // line that precedes the first heading, and runs up to the end marker.
  const std::string listed = page.substr(from + start.size(), to - from - start.size());
  // A class the page describes and the library does not list, or the other
  // way round, is named.
  const auto name_missing = [](const std::string& described, const std::string& in,
                               const char* why) {
    // Starting the search at at + 1 steps past the heading just handled; the line break in the
    // pattern confines matches to the beginning of a line.
    for (std::size_t at = described.find("\n### "); at != std::string::npos;
         at = described.find("\n### ", at + 1)) {
      const std::size_t line_end = described.find('\n', at + 1);
      // The text searched for keeps the line breaks on both sides, so a heading for TForm is not
      // satisfied by one for TForm1. The message drops the five characters of "\n### " and shows
      // the bare class name.
      EXPECT_NE(in.find(described.substr(at, line_end - at + 1)), std::string::npos)
          << described.substr(at + 5, line_end - at - 5) << why;
    }
  };
  // Both directions are tried before the full comparison, so that a missing class is reported by
  // name and not only as a difference between two long texts.
  name_missing(listed, expected, " is described in docs/layout.md, and no layout can create it");
  name_missing(expected, listed, " is not described in docs/layout.md");
  EXPECT_EQ(expected, listed) << "docs/layout.md should list, between its two markers:\n"
                              << expected;
}

// The characters sit at the edges of what is allowed: U+0080, U+0800, U+D7FF, U+E000, U+10000 and
// U+10FFFF. They are the counterpart of the surrogate, overlong and out-of-range cases in
// BrokenLayoutTest, so a check that is off by one fails on one side or the other.
TEST(LayoutReader, AcceptsEveryWellFormedCharacterUpToTheLastCodePoint) {
  const LayoutObject root = ParseLayout(
      "object A: TForm1\n  Caption = '\xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 "
      "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF'\nend\n");
  EXPECT_EQ(root.properties[0].value.text.size(), 24u);  // 19 bytes of characters, 5 spaces
}

TEST(LayoutReader, RefusesNestingWithoutEndInsteadOfRunningOutOfStack) {
  // 17 is the first depth beyond the limit. The much deeper text must fail at the same place,
  // which shows that the parser stops at the limit instead of descending first.
  for (const int depth : {17, 7412}) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "object A: B\n";
    try {
      ParseLayout(text);
      FAIL() << "accepted " << depth << " levels";
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.Line(), 17) << error.what();
      EXPECT_NE(std::string(error.what()).find("nested deeper than 16"), std::string::npos);
    }
  }
  // Exactly at the limit, and closed properly, the text is accepted. The made-up class B does no
  // harm, because ParseLayout() does not look classes up; that happens on loading.
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "object A: B\n";
  for (int i = 0; i < 16; ++i) sixteen += "end\n";
  EXPECT_NO_THROW(ParseLayout(sixteen));
}

// A form of its own, so that each case can hand the loader a different layout.
class TProbeForm final : public TForm {
 public:
  TLabel* Label1 = nullptr;
  TButton* Button1 = nullptr;
  // Ties the names used in a layout to this form's members. It has to happen before Load(), which
  // fills the fields and looks up the handlers by these names.
  explicit TProbeForm(const std::string& layout) : TForm(nullptr), layout_(layout) {
    Field("Label1", Label1);
    Field("Button1", Button1);
    Event("Label1Click", &TProbeForm::Label1Click);
  }
  const char* ClassName() const override { return "TProbeForm"; }
  // The view points into layout_, so the text lives as long as the form does.
  std::string_view Layout() const override { return layout_; }
  void Label1Click(TObject*) { ++clicks; }
  int clicks = 0;

 private:
  std::string layout_;
};

std::string ProbeLayout(const std::string& label_body, const std::string& button_body = "") {
  return "object Probe: TProbeForm\n  Font.Height = -13\n  object Label1: TLabel\n" + label_body +
         "  end\n  object Button1: TButton\n" + button_body + "  end\nend\n";
}

TEST(LayoutLoader, BuildsFieldsAndWiresHandlers) {
  TProbeForm form(ProbeLayout("    Left = 5\n    Caption = 'x  '\n    OnClick = Label1Click\n"));
  form.Load();
  ASSERT_NE(form.Label1, nullptr);
  EXPECT_EQ(form.Label1->Left(), 5);
  EXPECT_EQ(form.Label1->Caption(), "x  ");
  EXPECT_EQ(form.Label1->Font()->Height(), -13) << "a control takes its window's font";
  // Goes through the control's own Click(), so the count proves that the name in the layout led to
  // the member function registered with Event().
  form.Label1->Click();
  EXPECT_EQ(form.clicks, 1);
}

struct BadBinding {
  const char* what;
  // A std::string rather than a pointer, because ProbeLayout() builds most of these texts at run
  // time and a pointer into its result would dangle.
  std::string layout;
  int line;
  const char* message;
};

void PrintTo(const BadBinding& bad, std::ostream* out) { *out << bad.what; }

class BadBindingTest : public testing::TestWithParam<BadBinding> {};

TEST_P(BadBindingTest, IsRejectedWithItsLine) {
  const BadBinding& bad = GetParam();
  // Made outside the try block, so only an error thrown by Load() counts as the expected
  // rejection.
  TProbeForm form(bad.layout);
  try {
    form.Load();
    FAIL() << "accepted: " << bad.what;
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.Line(), bad.line) << error.what();
    EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadBindingTest,
    testing::Values(
        BadBinding{"unknown class",
                   "object P: TProbeForm\n  object Label1: TNoSuchClass\n  end\nend\n", 2,
                   "unknown class TNoSuchClass"},
        BadBinding{"wrong form class", "object P: TForm1\nend\n", 1, "not a TProbeForm"},
        BadBinding{"unknown property", ProbeLayout("    Colour = clBlue\n"), 4,
                   "TLabel has no property 'Colour'"},
        BadBinding{"unknown value", ProbeLayout("    Color = clPurple\n"), 4,
                   "unknown value 'clPurple' for Color"},
        BadBinding{"unknown style", ProbeLayout("    Font.Style = [fsBlink]\n"), 4,
                   "unknown value 'fsBlink'"},
        BadBinding{"wrong kind of value", ProbeLayout("    Left = 'five'\n"), 4,
                   "Left expects a number"},
        BadBinding{"unknown handler", ProbeLayout("    OnClick = Label2Click\n"), 4,
                   "no handler named Label2Click"},
        BadBinding{"control without a field",
                   "object P: TProbeForm\n  object Label1: TLabel\n  end\n"
                   "  object Label9: TLabel\n  end\nend\n",
                   4, "no field named Label9"},
        // What no backend would show is refused, not dropped.
        BadBinding{"default button", ProbeLayout("", "    Default = True\n"), 6,
                   "TButton has no property 'Default'"},
        BadBinding{"cancel button", ProbeLayout("", "    Cancel = True\n"), 6,
                   "TButton has no property 'Cancel'"},
        BadBinding{"button text colour", ProbeLayout("", "    Font.Color = clBlue\n"), 6,
                   "it has no Font.Color"},
        BadBinding{"another character set", ProbeLayout("    Font.Charset = GB2312_CHARSET\n"), 4,
                   "unknown value 'GB2312_CHARSET' for Font.Charset"},
        BadBinding{"field without a control", "object P: TProbeForm\nend\n", 1, "needs Button1"},
        BadBinding{"field of another class",
                   "object P: TProbeForm\n  object Label1: TButton\n  end\nend\n", 2,
                   "Label1 is not a TButton"},
        BadBinding{"two objects of one name",
                   "object P: TProbeForm\n  object Label1: TLabel\n  end\n"
                   "  object Label1: TLabel\n  end\nend\n",
                   4, "a second object named Label1"}),
    [](const testing::TestParamInfo<BadBinding>& param_info) {
      std::string name = param_info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The window's own layout, as the program carries it.
class MainLayoutTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every one of them reads the layout into a
  // fresh form. The form is never shown, and the values are those of the layout itself.
  void SetUp() override { form_.LoadLayout(FindResource("TFORM1")); }
  TForm1 form_{nullptr};
};

TEST_F(MainLayoutTest, DescribesTheWindow) {
  EXPECT_EQ(form_.Name(), "Form1");
  EXPECT_EQ(form_.Caption(), "Velkaro v1.0");
  EXPECT_EQ(form_.Left(), 263);
  EXPECT_EQ(form_.Top(), 180);
  EXPECT_EQ(form_.Width(), 345);
  EXPECT_EQ(form_.Height(), 322);
  EXPECT_EQ(form_.Position(), poDesigned);
  EXPECT_EQ(form_.Color(), clBtnFace);
  EXPECT_EQ(form_.Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(form_.Font()->Height(), -11);
  // The size in points follows from the height at 96 pixels per inch: 11 * 72 / 96 = 8.25, rounded
  // to 8.
  EXPECT_EQ(form_.Font()->Size(), 8);
  EXPECT_EQ(form_.Font()->Color(), clWindowText);
  EXPECT_EQ(form_.Font()->Style(), 0u);
}

TEST_F(MainLayoutTest, PlacesEveryControlWithItsText) {
  struct Expected {
    TControl* control;
    int left, top, width, height;
    std::string caption;
  };
  // Assembled from the constant so that the number is not repeated here. The blanks are part of
  // the caption, and the line comes to 6 + 7 + 11 + 11 = 35 characters, the length that the
  // scaling test counts on.
  const std::string phone_line =
      std::string("作者电话 :") + std::string(7, ' ') + AuthorPhone + std::string(11, ' ');
  // Widths are the layout's, not measured ones: Label3 is 30 wide here, while the fake backend
  // would measure its four characters as 4 * 6 = 24.
  const Expected expected[] = {
      {form_.Label3, 40, 24, 30, 13, "经度  "},
      {form_.Label4, 112, 24, 30, 13, "纬度  "},
      {form_.Memo1, 24, 56, 169, 161, ""},
      {form_.Label5, 208, 64, 105, 13, "仅支持计算平面       "},
      {form_.Button1, 222, 86, 81, 33, "计算面积"},
      {form_.Button2, 221, 144, 89, 33, "关闭程序"},
      {form_.Label2, 116, 240, 66, 13, "作者主页:     "},
      {form_.Label1, 188, 239, 117, 13, "www.vk.example/GPS"},
      {form_.Label6, 21, 250, 63, 13, "软件升级     "},
      {form_.Label7, 117, 261, 174, 13, phone_line},
  };
  for (const Expected& e : expected) {
    // Must come before the trace, which already calls Name() through the pointer; a fatal
    // assertion ends the test there.
    ASSERT_NE(e.control, nullptr);
    SCOPED_TRACE(e.control->Name());
    EXPECT_EQ(e.control->Parent(), &form_);
    EXPECT_EQ(e.control->Left(), e.left);
    EXPECT_EQ(e.control->Top(), e.top);
    EXPECT_EQ(e.control->Width(), e.width);
    EXPECT_EQ(e.control->Height(), e.height);
    EXPECT_EQ(e.control->Caption(), e.caption);
    // Holds right after LoadLayout(), even for Label1, whose font the scaling test finds at -13
    // instead of -11 once the form has gone through Load() and Show().
    EXPECT_TRUE(e.control->ParentFont());
  }
  EXPECT_EQ(std::string(AuthorPhone).size(), 11u);
  EXPECT_NE(form_.XPManifest1, nullptr);
}

TEST_F(MainLayoutTest, TabOrderLeavesLabelsOutAndStartsAtTheCloseButton) {
  const std::vector<TWinControl*> order = form_.TabList();
  // Comparing the entire list pins the order and also fails if a label slips in or one of the
  // three controls drops out.
  EXPECT_EQ(order, (std::vector<TWinControl*>{form_.Button2, form_.Memo1, form_.Button1}));
}

TEST_F(MainLayoutTest, TextBoxHoldsTheSampleLinesEachEndedByCrLf) {
  // The last line ends in a line break too, and the full-width comma between the two numbers is
  // kept as it stands in the layout.
  EXPECT_EQ(form_.Memo1->Text(),
            "11429.3266，3703.6402\r\n11429.1902，3703.3349\r\n11429.3166，3703.6503\r\n"
            "11429.1229，3703.3325\r\n11429.3166，3703.6404\r\n11429.1905，3703.3327\r\n"
            "11429.3266，3703.6408\r\n11429.1925，3703.3328\r\n11429.4264，3703.6405\r\n"
            "11429.1921，3703.3322\r\n11429.3224，3703.6401\r\n");
  EXPECT_EQ(form_.Memo1->ScrollBars(), ssVertical);
  EXPECT_TRUE(form_.Memo1->WordWrap());
}

TEST_F(MainLayoutTest, WiresTheHandlers) {
  // The casts give the braced list a single element type, which it needs because buttons and
  // labels are different classes. The check only asks whether a handler is set; it runs none, and
  // does not tell which one it is.
  for (TControl* control :
       {static_cast<TControl*>(form_.Button1), static_cast<TControl*>(form_.Button2),
        static_cast<TControl*>(form_.Label1), static_cast<TControl*>(form_.Label6)})
    EXPECT_TRUE(control->OnClick()) << control->Name();
  // Plain text labels must stay without a handler, so one wired to the wrong label fails here.
  for (TLabel* label : {form_.Label2, form_.Label3, form_.Label4, form_.Label5, form_.Label7})
    EXPECT_FALSE(label->OnClick()) << label->Name();
}

}  // namespace
