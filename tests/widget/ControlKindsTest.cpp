// The Qt backend shows every class of control that a layout may hold.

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
}

}  // namespace
