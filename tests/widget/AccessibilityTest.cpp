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
#include <memory>

#include "MainWindowFixture.h"
#include "Unit1.h"
#include "classlib/qt/QtWidgets.h"

using namespace classlib;

namespace {

// An upper bound only: the wait that uses it returns as soon as its condition holds, so a passing
// run does not take this long.
constexpr int kDeadlineMs = 5000;

// The interface stays in Qt's own cache, so callers must not delete it. It is null when Qt has
// none for the widget.
QAccessibleInterface* AccessibleOf(const TControl& control) {
  return QAccessible::queryAccessibleInterface(qt::WidgetOf(control));
}

using MainWindowAccessibilityTest = MainWindowFixture;

TEST_F(MainWindowAccessibilityTest, EveryControlHasItsRoleAndName) {
  struct Expected {
    const TControl* control;
    QAccessible::Role role;
    QString name;
  };
  // Names are not always the raw captions. Blanks at the end are dropped, as with the seven after
  // Label5's text, while those inside Label7's stay. The text box has no caption and takes its
  // name from Label3 and Label4, joined by one blank.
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
    // Stops the test here, since the next lines dereference the pointer.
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
  // A plain label as the counterpart: it shows that the linked state is not simply set on every
  // label.
  EXPECT_FALSE(AccessibleOf(*form_->Label2)->state().linked);
}

TEST_F(MainWindowAccessibilityTest, ALinksDefaultActionOpensTheHomePageOnceTheCallHasReturned) {
  for (const TControl* label : {form_->Label1, form_->Label6}) {
    SCOPED_TRACE(label->Name());
    // Both labels share one recorder, so an address left from the first would fail the check that
    // nothing has opened yet.
    browser_.opened.clear();
    QAccessibleActionInterface* actions = AccessibleOf(*label)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_FALSE(actions->actionNames().isEmpty());
    EXPECT_EQ(actions->actionNames().front(), QAccessibleActionInterface::pressAction());
    actions->doAction(actions->actionNames().front());
    // Must come before anything runs the event loop. The press is only queued when doAction
    // returns, and the wait on the next line is what delivers it.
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
    // Asks for the press although it is not on offer, as a client could; the label has to ignore
    // it.
    actions->doAction(QAccessibleActionInterface::pressAction());
  }
  // Delivers whatever a press might have queued. Without this the list would be empty even if a
  // click were still waiting.
  QApplication::processEvents();
  EXPECT_TRUE(browser_.opened.isEmpty());
}

// Needs no window, as the name is a property of the application. It carries no suffix, so each
// file name is formed by appending one.
TEST(DesktopEntry, TheApplicationNamesTheDesktopEntryThatIsInstalled) {
  const QString name = QGuiApplication::desktopFileName();
  ASSERT_FALSE(name.isEmpty());
  for (const QString& file :
       {name + QStringLiteral(".desktop"), name + QStringLiteral(".metainfo.xml.in")})
    EXPECT_TRUE(QFile::exists(QStringLiteral(VELKARO_SOURCE_DIR "/resources/") + file))
        << file.toStdString();
}

}  // namespace
