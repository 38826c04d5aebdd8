// The Qt backend shows every class of control that a layout may hold, and
// a click on each that takes one reaches its handler.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "classlib/qt/QtWidgets.h"
#include "tests/common/EveryKindForm.h"

using namespace classlib;

namespace {

TEST(ControlKinds, EachClassALayoutMayHoldIsAWidgetShownInItsWindow) {
  TEveryKindForm form(nullptr);
  form.Load();
  form.Show();
  QWidget* window = qt::WidgetOf(form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_FALSE(form.Controls().empty());
  for (const TControl* control : form.Controls()) {
    const QWidget* widget = qt::WidgetOf(*control);
    ASSERT_NE(widget, nullptr) << control->ClassName();
    EXPECT_TRUE(window->isAncestorOf(widget)) << control->ClassName();
    EXPECT_TRUE(widget->isVisible()) << control->ClassName();
  }
  // A click at the middle of each kind that takes one reaches its handler.
  ASSERT_FALSE(form.Clickable().empty());
  for (const TControl* control : form.Clickable()) {
    QWidget* widget = qt::WidgetOf(*control);
    const std::string before = form.Clicked();
    // As the mouse gives it: to the widget's child there, if any (the
    // viewport of a widget that scrolls).
    const QPoint middle = widget->rect().center();
    QWidget* child = widget->childAt(middle);
    QWidget* target = child ? child : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, middle));
    EXPECT_EQ(before + control->ClassName() + " ", form.Clicked())
        << "a click on the " << control->ClassName();
  }
}

}  // namespace
