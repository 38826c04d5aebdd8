/*
 * Drives the labels of the real window as Qt widgets, checking that two look and act as links and
 * the others stay inert. The fixture shows a new window for each test and sends http addresses to
 * a recorder, so a click ends as an entry in browser_.opened. The tests read that list right after
 * clicking, without a wait, so a mouse click has to open its address before it returns.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QObject>
#include <QTest>
#include <QUrl>
#include <memory>

#include "MainWindowFixture.h"
#include "Unit1.h"
#include "classlib/qt/QtWidgets.h"

using namespace classlib;

namespace {

class LinkLabelTest : public MainWindowFixture {
 protected:
  // Null if the widget is of another class, so use it only for labels shown as a QLabel.
  QLabel* Label(TLabel* label) const { return qobject_cast<QLabel*>(qt::WidgetOf(*label)); }
};

TEST_F(LinkLabelTest, BothLinksLookAsLinksFromTheStart) {
  struct Expected {
    TLabel* label;
    QString text;
    int pixel_size;
    bool underline;
  };
  // Pixel sizes are points at 96 per inch: 10 * 96 / 72 = 13.3 gives 13, and 8 * 96 / 72 = 10.7
  // gives 11. The shown text keeps its trailing blanks.
  const Expected expected[] = {
      {form_->Label1, QStringLiteral("www.vk.example/GPS"), 13, true},  // 10 pt
      {form_->Label6, QStringLiteral("软件升级     "), 11, false},      // 8 pt
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.label->Name());
    QLabel* label = Label(e.label);
    EXPECT_EQ(label->text(), e.text);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(label->font().pixelSize(), e.pixel_size);
    EXPECT_EQ(label->font().underline(), e.underline);
    EXPECT_EQ(label->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_FALSE(label->autoFillBackground()) << "transparent";
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(label->width(), e.label->Width()) << "sized to its text";
  }
  EXPECT_EQ(DisplayAddress(), "www.vk.example/GPS");
}

TEST_F(LinkLabelTest, EitherLinkOpensTheSameAddressWithItsTrailingSlash) {
  QTest::mouseClick(Label(form_->Label1), Qt::LeftButton);
  QTest::mouseClick(Label(form_->Label6), Qt::LeftButton);
  ASSERT_EQ(browser_.opened.size(), 2);
  EXPECT_EQ(browser_.opened[0], QUrl(QStringLiteral("http://www.vk.example/GPS/")));
  EXPECT_EQ(browser_.opened[1], browser_.opened[0]);
}

TEST_F(LinkLabelTest, OtherLabelsOpenNothing) {
  for (TLabel* label : {form_->Label2, form_->Label3, form_->Label4, form_->Label5, form_->Label7})
    QTest::mouseClick(Label(label), Qt::LeftButton);
  EXPECT_TRUE(browser_.opened.isEmpty());
}

// Removing the handler affects this test alone, because SetUp installs it again for the next.
TEST_F(LinkLabelTest, AFailedOpenIsSilentAndTheWindowCarriesOn) {
  // With no handler, the offscreen platform can launch no browser at all.
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  QTest::mouseClick(Label(form_->Label1), Qt::LeftButton);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(qt::WidgetOf(*form_)->isVisible());
}

}  // namespace
