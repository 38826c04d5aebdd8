// The window in the user's language. CTest runs these cases twice: in an
// English session and in a Chinese one (--session-locale=zh_CN.UTF-8), where
// the backend loads Qt's own translations when it starts.
#include <gtest/gtest.h>

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "MainWindowFixture.h"
#include "WidgetTestMain.h"
#include "classlib/qt/QtMessageBox.h"

namespace {

using LanguageTest = MainWindowFixture;

// The text box's own menu comes from Qt; on Windows it is the system's, in
// the system's language.
TEST_F(LanguageTest, TheTextBoxMenuSpeaksTheSessionsLanguage) {
  auto* memo = qobject_cast<QPlainTextEdit*>(classlib::qt::WidgetOf(*form_->Memo1));
  ASSERT_NE(memo, nullptr);
  const std::unique_ptr<QMenu> menu(memo->createStandardContextMenu());
  ASSERT_FALSE(menu->actions().isEmpty());
  // The action's text, without the shortcut that follows a tab.
  const QString undo = menu->actions().front()->text().section(QLatin1Char('\t'), 0, 0);
  if (session_locale.rfind("zh_CN", 0) == 0) {
    ASSERT_EQ(QLocale().language(), QLocale::Chinese) << "the session is " << session_locale;
    // 撤消 or 撤销, as the translation has it.
    EXPECT_TRUE(undo.startsWith(QStringLiteral("撤"))) << undo.toStdString();
  } else {
    EXPECT_EQ(undo, QStringLiteral("&Undo"));
  }
}

TEST_F(LanguageTest, TheMessageBoxButtonReadsOkInEveryLanguage) {
  classlib::qt::PlainMessageBox box(nullptr);
  box.SetRequest({"velkaro", "计算结果: 1125.0 平方米", 400});
  EXPECT_EQ(box.OkButton()->text(), QStringLiteral("OK"));
}

}  // namespace
