// What assistive technology is told about the window, read through Qt's
// accessibility interfaces: the same objects the AT-SPI bridge serves to
// screen readers on a Linux desktop.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTest>
#include <QUrl>
#include <cctype>
#include <memory>
#include <string>

#include "MainWindowFixture.h"
#include "Unit1.h"
#include "classlib/qt/QtWidgets.h"

using namespace classlib;

namespace {

constexpr int kDeadlineMs = 5000;

QAccessibleInterface* AccessibleOf(const TControl& control) {
  return QAccessible::queryAccessibleInterface(qt::WidgetOf(control));
}

QString NameOf(const TControl& control) { return AccessibleOf(control)->text(QAccessible::Name); }

using MainWindowAccessibilityTest = MainWindowFixture;

TEST_F(MainWindowAccessibilityTest, EveryControlHasItsRoleAndName) {
  struct Expected {
    const TControl* control;
    QAccessible::Role role;
    QString name;
  };
  const Expected expected[] = {
      {form_.get(), QAccessible::Window, QStringLiteral("Velkaro v1.0")},
      {form_->Label3, QAccessible::StaticText, QStringLiteral("经度")},
      {form_->Label4, QAccessible::StaticText, QStringLiteral("纬度")},
      {form_->Memo1, QAccessible::EditableText, QStringLiteral("经度 纬度")},
      {form_->Label5, QAccessible::StaticText, QStringLiteral("仅支持计算平面")},
      {form_->Button1, QAccessible::Button, QStringLiteral("计算面积")},
      {form_->Button2, QAccessible::Button, QStringLiteral("关闭程序")},
      {form_->Label2, QAccessible::StaticText, QStringLiteral("作者主页:")},
      {form_->Label1, QAccessible::Link, QStringLiteral("www.vk.example/GPS")},
      {form_->Label6, QAccessible::Link, QStringLiteral("软件升级")},
      {form_->Label7, QAccessible::StaticText, QStringLiteral("作者电话 :       12345678901")},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.control->Name());
    QAccessibleInterface* accessible = AccessibleOf(*e.control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), e.role);
    EXPECT_EQ(accessible->text(QAccessible::Name), e.name);
  }
}

TEST_F(MainWindowAccessibilityTest, LinksAreMarkedAndStayOutOfTheTabOrder) {
  for (const TControl* label : {form_->Label1, form_->Label6}) {
    SCOPED_TRACE(label->Name());
    const QAccessible::State state = AccessibleOf(*label)->state();
    EXPECT_TRUE(state.linked);
    EXPECT_FALSE(state.focusable);
  }
  EXPECT_FALSE(AccessibleOf(*form_->Label2)->state().linked);
}

TEST_F(MainWindowAccessibilityTest, ALinksDefaultActionOpensTheHomePageOnceTheCallHasReturned) {
  for (const TControl* label : {form_->Label1, form_->Label6}) {
    SCOPED_TRACE(label->Name());
    browser_.opened.clear();
    QAccessibleActionInterface* actions = AccessibleOf(*label)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_FALSE(actions->actionNames().isEmpty());
    EXPECT_EQ(actions->actionNames().front(), QAccessibleActionInterface::pressAction());
    actions->doAction(actions->actionNames().front());
    EXPECT_TRUE(browser_.opened.isEmpty()) << "the click waits for the event loop";
    EXPECT_TRUE(QTest::qWaitFor([this] { return !browser_.opened.isEmpty(); }, kDeadlineMs));
    EXPECT_EQ(browser_.opened, QList<QUrl>{QUrl(QStringLiteral("http://www.vk.example/GPS/"))});
  }
}

TEST_F(MainWindowAccessibilityTest, StaticLabelsOfferNoPressAction) {
  for (const TControl* label : {form_->Label2, form_->Label3, form_->Label7}) {
    SCOPED_TRACE(label->Name());
    QAccessibleActionInterface* actions = AccessibleOf(*label)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
  }
  QApplication::processEvents();
  EXPECT_TRUE(browser_.opened.isEmpty());
}

TEST(DesktopEntry, TheApplicationNamesTheDesktopEntryThatIsInstalled) {
  const QString name = QGuiApplication::desktopFileName();
  ASSERT_FALSE(name.isEmpty());
  for (const QString& file :
       {name + QStringLiteral(".desktop"), name + QStringLiteral(".metainfo.xml")})
    EXPECT_TRUE(QFile::exists(QStringLiteral(VELKARO_SOURCE_DIR "/resources/") + file))
        << file.toStdString();
}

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
  EXPECT_EQ(NameOf(*form.Memo1), QString::fromUtf8(heading.name));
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
  EXPECT_EQ(NameOf(*form.Memo1), QStringLiteral("甲 丁"));
}

}  // namespace

