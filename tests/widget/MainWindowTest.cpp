#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "Unit1.h"
#include "classlib/core/Dialogs.h"
#include "classlib/core/Kernel.h"
#include "classlib/qt/QtMessageBox.h"
#include "classlib/qt/QtWidgets.h"

using namespace classlib;

namespace {

constexpr int kDeadlineMs = 5000;

template <class W>
W* WidgetAs(const TControl* control) {
  return qobject_cast<W*>(qt::WidgetOf(*control));
}

// What a message box showed, read while it was open.
struct SeenMessageBox {
  bool seen = false;
  const QDialog* dialog = nullptr;  // which one, for comparing only
  QString caption;
  QString text;
  int labels = 0;  // the text's, and an icon's if there were one
  int buttons = 0;
  bool ok_is_default = false;
  bool modal = false;
  bool ok_has_icon = true;
  QSize text_size;             // the size of the label that shows the text
  int text_height_needed = 0;  // what the label needs to show all of its text
  bool text_wraps = false;
  qint64 shown_after_ms = -1;
};

// Watches for the next modal message box, reads it and dismisses it with the
// given key. Call before the action that opens the box; the action blocks
// until the box is gone.
class MessageBoxWatcher {
 public:
  explicit MessageBoxWatcher(Qt::Key dismiss_key) : dismiss_key_(dismiss_key) {
    clock_.start();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }

  const SeenMessageBox& Seen() const { return seen_; }

 private:
  void Poll() {
    auto* box = dynamic_cast<qt::PlainMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      if (clock_.elapsed() > kDeadlineMs) timer_.stop();
      return;
    }
    timer_.stop();
    seen_.seen = true;
    seen_.dialog = box;
    seen_.shown_after_ms = clock_.elapsed();
    seen_.caption = box->windowTitle();
    QLabel* label = box->TextLabel();
    seen_.text = label->text();
    seen_.labels = static_cast<int>(box->findChildren<QLabel*>().size());
    seen_.buttons = static_cast<int>(box->findChildren<QPushButton*>().size());
    seen_.ok_is_default = box->OkButton()->isDefault();
    seen_.ok_has_icon = !box->OkButton()->icon().isNull();
    seen_.modal = box->windowModality() == Qt::ApplicationModal;
    seen_.text_size = label->size();
    seen_.text_height_needed = label->heightForWidth(label->width());
    seen_.text_wraps = label->wordWrap();
    QTest::keyClick(box, dismiss_key_);
  }

  Qt::Key dismiss_key_;
  QElapsedTimer clock_;
  QTimer timer_;
  SeenMessageBox seen_;
};

// The real window, built from the program's own layout, shown and active.
class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override { OpenWindow(); }

  void OpenWindow() {
    QElapsedTimer created;
    created.start();
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Load();
    form_->Show();
    window_ = qt::WidgetOf(*form_);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_, kDeadlineMs));
    appeared_after_ms_ = created.elapsed();
  }

  void TearDown() override {
    form_.reset();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }))
        << "a window was left open";
  }

  QPlainTextEdit* Memo() const { return WidgetAs<QPlainTextEdit>(form_->Memo1); }
  QPushButton* AreaButton() const { return WidgetAs<QPushButton>(form_->Button1); }
  QPushButton* CloseButton() const { return WidgetAs<QPushButton>(form_->Button2); }

  // Clicks the area button and returns the message box it showed, dismissed
  // with the given key.
  SeenMessageBox ClickAreaButton(Qt::Key dismiss_key = Qt::Key_Return) {
    MessageBoxWatcher watcher(dismiss_key);
    QTest::mouseClick(AreaButton(), Qt::LeftButton);
    return watcher.Seen();
  }

  std::unique_ptr<TForm1> form_;
  QWidget* window_ = nullptr;
  qint64 appeared_after_ms_ = 0;
};

TEST_F(MainWindowTest, AppearsOnlyAfterTheSnapshotAndThePause) {
  EXPECT_GE(appeared_after_ms_, 200);
  EXPECT_EQ(InitialText, form_->Memo1->Text());
  EXPECT_EQ(window_->windowTitle(), "Velkaro v1.0");
}

TEST_F(MainWindowTest, ControlsSitWhereDesignedWithTheirTexts) {
  struct Expected {
    TControl* control;
    QRect geometry;
  };
  const Expected expected[] = {
      {form_->Memo1, QRect(24, 56, 169, 161)},
      {form_->Button1, QRect(222, 86, 81, 33)},
      {form_->Button2, QRect(221, 144, 89, 33)},
  };
  for (const Expected& e : expected) EXPECT_EQ(qt::WidgetOf(*e.control)->geometry(), e.geometry);
  EXPECT_EQ(AreaButton()->text(), "计算面积");
  EXPECT_EQ(CloseButton()->text(), "关闭程序");
  for (QPushButton* button : {AreaButton(), CloseButton()}) {
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
  }
  for (TLabel* label : {form_->Label1, form_->Label2, form_->Label3, form_->Label4, form_->Label5,
                        form_->Label6, form_->Label7}) {
    auto* widget = WidgetAs<QLabel>(label);
    SCOPED_TRACE(label->Name());
    EXPECT_EQ(widget->pos(), QPoint(label->Left(), label->Top()));
    EXPECT_EQ(widget->text().toStdString(), label->Caption());
    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(widget->font().pixelSize(), -label->Font()->Height());
    if (label != form_->Label1 && label != form_->Label6) {
      EXPECT_EQ(widget->font().pixelSize(), 11) << "the window's 8 pt";
    }
  }
}

TEST_F(MainWindowTest, LabelsSizeThemselvesToTheirTextTrailingSpacesIncluded) {
  auto* label = WidgetAs<QLabel>(form_->Label5);
  const QFontMetrics metrics(label->font());
  const QString text = label->text();
  ASSERT_TRUE(text.endsWith(QStringLiteral("       ")));
  EXPECT_GE(label->width(), metrics.horizontalAdvance(text));
  EXPECT_GT(label->width(), metrics.horizontalAdvance(text.trimmed()));
  EXPECT_EQ(form_->Label5->Width(), label->width());
}

TEST_F(MainWindowTest, TextBoxKeepsItsScrollBarWrapsAndHasNoLimit) {
  QPlainTextEdit* memo = Memo();
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(memo->verticalScrollBar()->isVisible());
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo->maximumBlockCount(), 0);
  EXPECT_EQ(memo->blockCount(), 12) << "eleven lines and an empty twelfth";

  const QString long_line(300, QChar('8'));
  memo->setPlainText(long_line);
  EXPECT_GT(memo->document()->firstBlock().layout()->lineCount(), 1) << "a long line wraps";

  std::string big;
  while (big.size() < (1u << 20)) big += "11429.3266，3703.6402\r\n";
  form_->Memo1->SetText(big);
  EXPECT_EQ(form_->Memo1->Text(), big);
}

TEST_F(MainWindowTest, FocusStartsOnTheCloseButtonAndTabCyclesThroughTheOrder) {
  EXPECT_EQ(QApplication::focusWidget(), CloseButton());
  const QWidget* forward[] = {Memo(), AreaButton(), CloseButton(), Memo()};
  for (const QWidget* next : forward) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  const QWidget* backward[] = {CloseButton(), AreaButton(), Memo()};
  for (const QWidget* next : backward) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
}

TEST_F(MainWindowTest, InTheTextBoxEnterStartsALineAndTabMovesOn) {
  const std::string before = form_->Memo1->Text();
  Memo()->setFocus();
  QTest::keyClick(Memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Memo(), Qt::Key_Return);
  EXPECT_EQ(form_->Memo1->Text(), before + "\r\n");
  QTest::keyClick(Memo(), Qt::Key_Tab);
  EXPECT_EQ(form_->Memo1->Text(), before + "\r\n");
  EXPECT_EQ(QApplication::focusWidget(), AreaButton());
}

TEST_F(MainWindowTest, TheUntouchedListGivesTheAreaEveryTime) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
    const SeenMessageBox box = ClickAreaButton(key);
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.text, "计算结果: 1125.0 平方米");
    EXPECT_GE(box.shown_after_ms, 200);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "dismissed by key " << key;
  }
}

TEST_F(MainWindowTest, TheMessageBoxIsPlainModalAndCaptionedWithTheTitle) {
  const SeenMessageBox box = ClickAreaButton();
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.caption.toStdString(), Application->Title());
  EXPECT_EQ(box.labels, 1) << "the text and no icon";
  EXPECT_EQ(box.buttons, 1);
  EXPECT_FALSE(box.ok_has_icon);
  EXPECT_TRUE(box.ok_is_default);
  EXPECT_TRUE(box.modal);
  // Where it stands is for the end-to-end tests to check: the offscreen
  // platform places boxes by rules of its own.
}

// A message too long for one line at half the screen's width.
std::string LongMessage() {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "请输入正确的能构成闭合形状的gps数据 ";
  return text;
}

// The message boxes that belong to the window, shown or not. (Qt 6.8 finds
// children only by classes that declare Q_OBJECT; the box does not.)
std::vector<qt::PlainMessageBox*> BoxesOf(const QWidget* window) {
  std::vector<qt::PlainMessageBox*> boxes;
  for (QDialog* dialog : window->findChildren<QDialog*>())
    if (auto* box = dynamic_cast<qt::PlainMessageBox*>(dialog)) boxes.push_back(box);
  return boxes;
}

// The box showed the whole of a long text, wrapped within half the screen.
void ExpectWrappedWhole(const SeenMessageBox& box) {
  EXPECT_TRUE(box.text_wraps);
  EXPECT_GT(box.text_size.width(), 0);
  EXPECT_LE(box.text_size.width(), QGuiApplication::primaryScreen()->geometry().width() / 2);
  EXPECT_GE(box.text_size.height(), box.text_height_needed) << "the whole text shows";
  EXPECT_GE(box.text_size.height(), 2 * QFontMetrics(QApplication::font()).lineSpacing())
      << "on more than one line";
}

TEST_F(MainWindowTest, ALongMessageWrapsWithinHalfTheScreen) {
  MessageBoxWatcher watcher(Qt::Key_Return);
  ShowMessage(LongMessage());
  const SeenMessageBox& box = watcher.Seen();
  ASSERT_TRUE(box.seen);
  ExpectWrappedWhole(box);
}

TEST_F(MainWindowTest, ABoxMadeDuringAPauseStaysUnseenThenShowsTheWholeText) {
  Sleep(1);  // as a handler pauses, with the window active
  const std::vector<qt::PlainMessageBox*> made = BoxesOf(window_);
  ASSERT_EQ(made.size(), 1u) << "the pause made the box ahead";
  EXPECT_FALSE(made.front()->isVisible());
  EXPECT_EQ(made.front()->windowHandle(), nullptr)
      << "no native window, that the desktop or assistive technology could see";

  MessageBoxWatcher watcher(Qt::Key_Return);
  ShowMessage(LongMessage());
  const SeenMessageBox& box = watcher.Seen();
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.dialog, made.front());
  EXPECT_EQ(box.caption.toStdString(), Application->Title());
  EXPECT_EQ(box.text.toStdString(), LongMessage());
  ExpectWrappedWhole(box);
  EXPECT_TRUE(BoxesOf(window_).empty()) << "gone once answered";
}

TEST_F(MainWindowTest, AnyEditIsRefusedAndUndoingItBringsTheAreaBack) {
  struct Edit {
    const char* what;
    std::function<void(QPlainTextEdit*)> apply;
  };
  const Edit edits[] = {
      {"a space added", [](QPlainTextEdit* m) { QTest::keyClick(m, Qt::Key_Space); }},
      {"the last line break deleted",
       [](QPlainTextEdit* m) {
         QTest::keyClick(m, Qt::Key_End, Qt::ControlModifier);
         QTest::keyClick(m, Qt::Key_Backspace);
       }},
      {"an ASCII comma for the full-width one",
       [](QPlainTextEdit* m) {
         QTest::keyClick(m, Qt::Key_Home, Qt::ControlModifier);
         for (int i = 0; i < 10; ++i) QTest::keyClick(m, Qt::Key_Right);
         QTest::keyClick(m, Qt::Key_Delete);
         QTest::keyClicks(m, ",");
       }},
      {"a line added",
       [](QPlainTextEdit* m) {
         QTest::keyClick(m, Qt::Key_End, Qt::ControlModifier);
         QTest::keyClicks(m, "11429.3266");
         QTest::sendKeyEvent(QTest::Click, m, Qt::Key_unknown, QStringLiteral("，"),
                             Qt::NoModifier);
         QTest::keyClicks(m, "3703.6402");
       }},
      {"everything deleted",
       [](QPlainTextEdit* m) {
         QTest::keyClick(m, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(m, Qt::Key_Delete);
       }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    Memo()->setFocus();
    edit.apply(Memo());
    EXPECT_NE(form_->Memo1->Text(), InitialText);
    EXPECT_EQ(ClickAreaButton().text, "请输入正确的能构成闭合形状的gps数据");
    while (Memo()->document()->isUndoAvailable()) Memo()->undo();
    EXPECT_EQ(form_->Memo1->Text(), InitialText);
    EXPECT_EQ(ClickAreaButton().text, "计算结果: 1125.0 平方米");
  }
}

// The undo history has a bound: pastes are recorded until they add up to a
// budget of characters, and the paste that would go over it forgets the
// history instead of being recorded. The budget lies between the sizes of
// the two lists pasted below (92,000 and 961,000 characters). An ordinary
// paste undoes like any edit, and so does typing after a paste that was not
// recorded.
TEST_F(MainWindowTest, PastesAreUndoableUpToABudgetAndTypingAfterThemAlways) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  QTextDocument* document = Memo()->document();
  const auto paste_over_all = [this] {
    QTest::keyClick(Memo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Memo(), Qt::Key_V, Qt::ControlModifier);
  };
  const auto lines = [](size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "11429.3266，3703.6402\r\n";
    return text;
  };
  Memo()->setFocus();

  clipboard->setText(QStringLiteral("11429.3266，3703.6402\n"));
  QTest::keyClick(Memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Memo(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form_->Memo1->Text(), InitialText + "11429.3266，3703.6402\r\n");
  while (document->isUndoAvailable()) Memo()->undo();
  EXPECT_EQ(form_->Memo1->Text(), InitialText) << "an ordinary paste is undone";

  const std::string megabyte = lines(1 << 20);
  clipboard->setText(QString::fromStdString(megabyte));
  paste_over_all();
  EXPECT_EQ(form_->Memo1->Text(), megabyte);
  EXPECT_FALSE(document->isUndoAvailable()) << "1 MB at once goes over the budget";
  QTest::keyClicks(Memo(), "1");
  ASSERT_TRUE(document->isUndoAvailable()) << "typing after it is recorded";
  Memo()->undo();
  EXPECT_EQ(form_->Memo1->Text(), megabyte);
  EXPECT_FALSE(document->isUndoAvailable());

  // About 100 KB (92,000 characters) each time, over what the last paste
  // left, in a box emptied first (which empties the history too).
  form_->Memo1->SetText("");
  const std::string list = lines(100000);
  clipboard->setText(QString::fromStdString(list));
  paste_over_all();
  EXPECT_EQ(form_->Memo1->Text(), list);
  EXPECT_TRUE(document->isUndoAvailable()) << "a paste within the budget is recorded";
  for (int pastes = 1; pastes < 10 && document->isUndoAvailable(); ++pastes) paste_over_all();
  EXPECT_FALSE(document->isUndoAvailable()) << "ten such pastes go over the budget";
  EXPECT_EQ(form_->Memo1->Text(), list);
  clipboard->setText(QStringLiteral("11429.3266，3703.6402\n"));
  paste_over_all();
  ASSERT_TRUE(document->isUndoAvailable()) << "after forgetting, pastes are recorded again";
  Memo()->undo();
  EXPECT_EQ(form_->Memo1->Text(), list);
}

// Each key on its own, in a window of its own, must end the message loop: it
// is run here as the program runs it, and must return before the deadline.
// Qt's editor keeps no raw line breaks: whatever breaks a pasted line, it
// reads back as CR LF, so the sample list pasted with LF or CR line breaks
// still measures. (The Windows text box keeps them and refuses such a list.)
TEST_F(MainWindowTest, PastedLineBreaksOfAnyKindReadBackAsCrLf) {
  const QString sample = QString::fromStdString(InitialText);
  for (const QString& line_break : {QStringLiteral("\n"), QStringLiteral("\r")}) {
    QString pasted = sample;
    pasted.replace(QStringLiteral("\r\n"), line_break);
    Memo()->selectAll();
    Memo()->insertPlainText(pasted);
    EXPECT_EQ(form_->Memo1->Text(), InitialText);
    EXPECT_EQ(ClickAreaButton().text, "计算结果: 1125.0 平方米");
  }
}

TEST_F(MainWindowTest, EnterOrSpaceOnTheFocusedCloseButtonEndsTheMessageLoop) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    if (key != Qt::Key_Return) OpenWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == CloseButton(); },
                                kDeadlineMs))
        << "key " << key;
    bool timed_out = false;
    QTimer::singleShot(0, CloseButton(), [this, key] { QTest::keyClick(CloseButton(), key); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&timed_out] {
      timed_out = true;
      QCoreApplication::exit(1);
    });
    deadline.start(kDeadlineMs);
    EXPECT_EQ(QApplication::exec(), 0) << "key " << key;
    EXPECT_FALSE(timed_out) << "key " << key;
  }
}

TEST_F(MainWindowTest, ControlsStayPutAndScrollBarsAppearWhenTheWindowShrinks) {
  auto* scroll_area = window_->findChild<QScrollArea*>();
  ASSERT_NE(scroll_area, nullptr);
  EXPECT_FALSE(scroll_area->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(scroll_area->verticalScrollBar()->isVisible());

  window_->resize(200, 150);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return scroll_area->verticalScrollBar()->isVisible(); }, kDeadlineMs));
  EXPECT_TRUE(scroll_area->horizontalScrollBar()->isVisible());

  window_->resize(700, 600);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !scroll_area->verticalScrollBar()->isVisible(); }, kDeadlineMs));
  EXPECT_EQ(AreaButton()->geometry(), QRect(222, 86, 81, 33));
  EXPECT_EQ(Memo()->geometry(), QRect(24, 56, 169, 161));
}

}  // namespace
