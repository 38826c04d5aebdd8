#include "classlib/qt/QtControls.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "classlib/qt/QtAccessibility.h"
#include "classlib/qt/QtWidgets.h"

namespace classlib::qt {

QColor ToQColor(TColor color) {
  if (IsSystemColor(color)) {
    const QPalette palette = QGuiApplication::palette();
    switch (color) {
      case clWindowText:
        return palette.color(QPalette::WindowText);
      case clBtnFace:
      default:
        return palette.color(QPalette::Window);
    }
  }
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

QFont ToQFont(const TFont& font, int height) {
  QFont qfont(QString::fromStdString(font.Name()));
  qfont.setStyleHint(QFont::SansSerif);
  qfont.setPixelSize(std::max(1, std::abs(height)));
  qfont.setBold(font.Style() & fsBold);
  qfont.setItalic(font.Style() & fsItalic);
  qfont.setUnderline(font.Style() & fsUnderline);
  qfont.setStrikeOut(font.Style() & fsStrikeOut);
  return qfont;
}

namespace {

void ApplyCursor(QWidget* widget, TCursor cursor) {
  switch (cursor) {
    case crArrow:
      widget->setCursor(Qt::ArrowCursor);
      break;
    case crHandPoint:
      widget->setCursor(Qt::PointingHandCursor);
      break;
    case crDefault:
    default:
      widget->unsetCursor();  // the widget's own: an arrow, an I-beam over text
      break;
  }
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  widget->setPalette(palette);
}

// What every control's widget shares: font, cursor and place.
void ApplyCommon(QWidget* widget, const TControl& control) {
  widget->setFont(ToQFont(*control.Font(), control.ScreenFontHeight()));
  ApplyCursor(widget, control.Cursor());
  const TRect bounds = control.ScreenBounds();
  widget->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

// The peer of each class of control (ControlClasses), defined for each below.
template <class Control>
class QtPeerOf;

// Whether the widget shows a text of its own (a label, a button).
template <class Widget, class = void>
constexpr bool kShowsText = false;
template <class Widget>
constexpr bool kShowsText<Widget, std::void_t<decltype(std::declval<Widget&>().setText(
                                      std::declval<const QString&>()))>> = true;

// The base of every control's peer: it owns the widget, unless Qt has
// already destroyed it along with its window, and shows what every kind
// shares.
template <class Base, class WidgetClass>
class QtControlPeer : public Base, public QtPeer {
 public:
  ~QtControlPeer() override { delete widget_.data(); }
  QWidget* Widget() const override { return widget_; }
  void* NativeHandle() const override { return widget_.data(); }
  void SetFocus() override {
    if (widget_) widget_->setFocus();
  }
  void SetAccessibleName(const std::string& name) override {
    if (widget_) widget_->setAccessibleName(QString::fromStdString(name));
  }

  // The caption, where the class shows one; the font, cursor and place; then
  // what the kind shows of its own. None of it is the person's input, so the
  // widget's signals are held meanwhile.
  void Update() final {
    if (!widget_) return;
    const QSignalBlocker quiet(widget_.data());
    if constexpr (kShowsText<WidgetClass>)
      if (control_.ShowsCaption()) widget_->setText(QString::fromStdString(control_.Caption()));
    ApplyCommon(widget_, control_);
    ShowOwn();
  }

 protected:
  explicit QtControlPeer(TControl& control) : control_(control) {}
  // What the kind shows beyond what every kind shares.
  virtual void ShowOwn() {}

  QPointer<WidgetClass> widget_;

 private:
  TControl& control_;
};

template <>
class QtPeerOf<TLabel> final : public QtControlPeer<LabelPeer, LabelWidget> {
 public:
  QtPeerOf(TLabel& label, QWidget* client) : QtControlPeer(label), label_(label) {
    widget_ = new LabelWidget(label, client);
  }

  void ShowOwn() override {
    widget_->setAutoFillBackground(!label_.Transparent());
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, ToQColor(label_.Color()));
    widget_->setPalette(palette);
    SetTextColour(widget_, ToQColor(label_.Font()->Color()));
  }

  // A plain-text label measures its text by the font's advance and line
  // height, blanks included.
  TSize TextExtent() const override {
    const QFontMetrics metrics(ToQFont(*label_.Font(), label_.ScreenFontHeight()));
    return {metrics.horizontalAdvance(QString::fromStdString(label_.Caption())), metrics.height()};
  }

 private:
  TLabel& label_;
};

class ButtonWidget final : public QPushButton {
 public:
  explicit ButtonWidget(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  // A focused button answers Enter as it answers Space.
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

template <>
class QtPeerOf<TButton> final : public QtControlPeer<ControlPeer, ButtonWidget> {
 public:
  QtPeerOf(TButton& button, QWidget* client) : QtControlPeer(button) {
    widget_ = new ButtonWidget(client);
    QObject::connect(widget_, &QPushButton::clicked,
                     [&button] { TApplication::ReportInput(button, {ControlInput::Kind::Click}); });
  }
};

// Mime data that hands its text over to the one who reads it and keeps no
// copy. Qt's editor frees the text it pastes once it has made its own
// structures from it, before inserting them; a copy kept here for the whole
// paste would add the text again (two bytes a character) to the peak.
class TextHandover final : public QMimeData {
 public:
  explicit TextHandover(QString text) : text_(std::move(text)) {}
  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& type) const override {
    return type == QStringLiteral("text/plain");
  }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (!hasFormat(type)) return {};
    return std::exchange(text_, QString());
  }

 private:
  mutable QString text_;
};

// The text box's editor, whose undo history has a bound. Qt records every
// edit for undo, without limit: for a paste, one entry per line it removes
// and per line it inserts, and the document keeps the text of both for as
// long as the history lasts (Qt frees removed text only when it was removed
// with undo off). Pasting a large list again and again would so keep every
// copy. Pastes (and drops) are therefore recorded only until they add up to
// kPasteBudget characters, counting the text they replace; the paste that
// would go over is not recorded and forgets the whole history instead, which
// lets Qt reclaim the text it kept. The user then cannot undo that paste nor
// anything before it. Typing and deleting are always recorded: by hand they
// add up slowly, and the next large paste forgets them too.
class MemoWidget final : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

  // Loading a text empties the history as well (setPlainText does so).
  void Load(const QString& text) {
    setPlainText(text);
    recorded_ = 0;
  }

 protected:
  void insertFromMimeData(const QMimeData* source) override {
    if (!source) return;
    // The editor inserts only the text. It is read here once, since each
    // read of the X clipboard asks its owner for all of it again.
    QString text = source->text();
    const QTextCursor cursor = textCursor();
    const qsizetype edited = cursor.selectionEnd() - cursor.selectionStart() + text.size();
    const TextHandover handover(std::move(text));
    if (recorded_ + edited <= kPasteBudget) {
      recorded_ += edited;
      QPlainTextEdit::insertFromMimeData(&handover);
      return;
    }
    setUndoRedoEnabled(false);  // which empties both the undo and the redo history
    QPlainTextEdit::insertFromMimeData(&handover);
    setUndoRedoEnabled(true);
    recorded_ = 0;
  }

 private:
  // About 12,000 lines of coordinates like the sample's. Recording the
  // benchmark's 1 MB paste raised the peak by about five bytes a character,
  // so what the history keeps of pastes stays within a few MB.
  static constexpr qsizetype kPasteBudget = 256 * 1024;
  qsizetype recorded_ = 0;  // characters pasted or replaced by recorded pastes
};

template <>
class QtPeerOf<TMemo> final : public QtControlPeer<MemoPeer, MemoWidget> {
 public:
  QtPeerOf(TMemo& memo, QWidget* client) : QtControlPeer(memo), memo_(memo) {
    widget_ = new MemoWidget(client);
    widget_->setTabChangesFocus(true);
    widget_->setFocusPolicy(Qt::StrongFocus);
  }

  void ShowOwn() override {
    SetTextColour(widget_, ToQColor(memo_.Font()->Color()));
    widget_->setVerticalScrollBarPolicy(memo_.HasVerticalScrollBar() ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
    widget_->setHorizontalScrollBarPolicy(memo_.HasHorizontalScrollBar() ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
    widget_->setLineWrapMode(memo_.WordWrap() ? QPlainTextEdit::WidgetWidth
                                              : QPlainTextEdit::NoWrap);
  }

  // The document ends each paragraph with U+2029 and keeps every other
  // character as typed (toPlainText would also turn no-break spaces into
  // plain ones).
  std::string Text() const override {
    if (!widget_) return {};
    QString raw = widget_->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw.toStdString();
  }

  void SetText(const std::string& text) override {
    if (widget_) widget_->Load(QString::fromStdString(text));
  }

 private:
  TMemo& memo_;
};

}  // namespace

LabelWidget::LabelWidget(TLabel& label, QWidget* parent) : QLabel(parent), label_(label) {
  InstallAccessibility();
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::NoFocus);
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
  const bool clicked =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (clicked) Click();
}

std::unique_ptr<ControlPeer> CreateQtPeer(TControl& control, QWidget* client) {
  return MakeListedPeer<QtPeerOf>(control, client);
}

}  // namespace classlib::qt

namespace classlib::qt {

QWidget* WidgetOf(const TControl& control) {
  const auto* peer = dynamic_cast<const QtPeer*>(control.Peer());
  return peer ? peer->Widget() : nullptr;
}

}  // namespace classlib::qt
