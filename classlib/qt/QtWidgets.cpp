#include "classlib/qt/QtWidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "classlib/core/Forms.h"
#include "classlib/core/Platform.h"
#include "classlib/qt/QtFrameExtents.h"

namespace classlib::qt {

namespace {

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

QFont ToQFont(const TFont& font) {
  QFont qfont(QString::fromStdString(font.Name()));
  qfont.setStyleHint(QFont::SansSerif);
  qfont.setPixelSize(std::max(1, std::abs(font.Height())));
  qfont.setBold(font.Style() & fsBold);
  qfont.setItalic(font.Style() & fsItalic);
  qfont.setUnderline(font.Style() & fsUnderline);
  qfont.setStrikeOut(font.Style() & fsStrikeOut);
  return qfont;
}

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

// What every control's widget shares: font, text colour, cursor and place.
void ApplyCommon(QWidget* widget, const TControl& control) {
  widget->setFont(ToQFont(*control.Font()));
  QPalette palette = widget->palette();
  const QColor text = ToQColor(control.Font()->Color());
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Text, text);
  widget->setPalette(palette);
  ApplyCursor(widget, control.Cursor());
  widget->setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
}

// The base of every peer: it owns the widget, unless Qt has already destroyed
// it along with its parent window.
class QtPeer {
 public:
  virtual ~QtPeer() = default;
  virtual QWidget* Widget() const = 0;
};

template <class Base>
class WidgetPeer : public Base, public QtPeer {
 public:
  ~WidgetPeer() override { delete widget_.data(); }
  QWidget* Widget() const override { return widget_; }
  void* NativeHandle() const override { return widget_.data(); }

 protected:
  QPointer<QWidget> widget_;
};

QAccessibleInterface* CreateLabelAccessible(const QString& class_name, QObject* object);

class LabelWidget final : public QLabel {
 public:
  explicit LabelWidget(TLabel& label, QWidget* parent) : QLabel(parent), label_(label) {
    // Assistive technology meets labels through LabelAccessible; installed
    // once, before the first label can be asked for.
    [[maybe_unused]] static const bool accessible_installed =
        (QAccessible::installFactory(CreateLabelAccessible), true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
  }

  // A label that does something when clicked is a link.
  bool IsLink() const { return static_cast<bool>(label_.OnClick()); }
  void Click() { label_.Click(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool clicked = pressed_ && event->button() == Qt::LeftButton &&
                         rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clicked) label_.Click();
  }

 private:
  TLabel& label_;
  bool pressed_ = false;
};

// What assistive technology sees of a label: static text, or, for a label
// with a click handler, a link whose press action (its default, the one a
// screen reader offers first) does what a mouse click does. Its name is the
// caption without the blanks that only pad it on screen.
class LabelAccessible final : public QAccessibleWidget {
 public:
  explicit LabelAccessible(LabelWidget* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QAccessible::Role role() const override {
    return Label()->IsLink() ? QAccessible::Link : QAccessible::StaticText;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.linked = Label()->IsLink();
    return state;
  }

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Name && Label()->accessibleName().isEmpty())
      return Label()->text().trimmed();
    return QAccessibleWidget::text(type);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (Label()->IsLink()) names.prepend(pressAction());
    return names;
  }

  // The click runs once the request has been answered: a handler may open a
  // modal box, and the screen reader that asked must not wait until the user
  // has closed it.
  void doAction(const QString& action) override {
    if (action == pressAction() && Label()->IsLink()) {
      LabelWidget* label = Label();
      QMetaObject::invokeMethod(label, [label] { label->Click(); }, Qt::QueuedConnection);
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  LabelWidget* Label() const { return static_cast<LabelWidget*>(widget()); }
};

QAccessibleInterface* CreateLabelAccessible(const QString&, QObject* object) {
  auto* label = dynamic_cast<LabelWidget*>(object);
  return label ? new LabelAccessible(label) : nullptr;
}

// Keeps the accessible names of the text boxes among these controls up to date.
void NameTextBoxes(const TWinControl* parent);

class LabelPeer final : public WidgetPeer<ControlPeer> {
 public:
  LabelPeer(TLabel& label, QWidget* parent) : label_(label) {
    widget_ = new LabelWidget(label, parent);
  }
  void Update() override {
    auto* widget = static_cast<QLabel*>(widget_.data());
    if (!widget) return;
    widget->setText(QString::fromStdString(label_.Caption()));
    ApplyCommon(widget, label_);
    widget->setAutoFillBackground(!label_.Transparent());
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(label_.Color()));
    widget->setPalette(palette);
    if (label_.AutoSize()) {
      widget->adjustSize();
      label_.SetMeasuredSize(widget->width(), widget->height());
    }
    NameTextBoxes(label_.Parent());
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

class ButtonPeer final : public WidgetPeer<ControlPeer> {
 public:
  ButtonPeer(TButton& button, QWidget* parent) : button_(button) {
    auto* widget = new ButtonWidget(parent);
    widget_ = widget;
    QObject::connect(widget, &QPushButton::clicked, [&button] { button.Click(); });
  }
  void Update() override {
    auto* widget = static_cast<QPushButton*>(widget_.data());
    if (!widget) return;
    widget->setText(QString::fromStdString(button_.Caption()));
    ApplyCommon(widget, button_);
  }

 private:
  TButton& button_;
};

// Turns text with CR LF line breaks into the text box's own, and back. The
// document keeps every other character as typed.
QString ToEditorText(const std::string& text) {
  QString editor = QString::fromStdString(text);
  editor.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return editor;
}

std::string FromEditorText(const QPlainTextEdit& editor) {
  QString raw = editor.document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return raw.toStdString();
}

class MemoWidgetPeer final : public WidgetPeer<MemoPeer> {
 public:
  MemoWidgetPeer(TMemo& memo, QWidget* parent) : memo_(memo) {
    auto* widget = new QPlainTextEdit(parent);
    widget->setTabChangesFocus(true);
    widget->setFocusPolicy(Qt::StrongFocus);
    widget_ = widget;
  }
  void Update() override {
    auto* widget = static_cast<QPlainTextEdit*>(widget_.data());
    if (!widget) return;
    ApplyCommon(widget, memo_);
    const bool vertical = memo_.ScrollBars() == ssVertical || memo_.ScrollBars() == ssBoth;
    const bool horizontal = memo_.ScrollBars() == ssHorizontal || memo_.ScrollBars() == ssBoth;
    widget->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    widget->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    widget->setLineWrapMode(memo_.WordWrap() ? QPlainTextEdit::WidgetWidth
                                             : QPlainTextEdit::NoWrap);
    NameTextBoxes(memo_.Parent());
  }
  std::string Text() const override {
    auto* widget = static_cast<QPlainTextEdit*>(widget_.data());
    return widget ? FromEditorText(*widget) : std::string();
  }
  void SetText(const std::string& text) override {
    if (auto* widget = static_cast<QPlainTextEdit*>(widget_.data()))
      widget->setPlainText(ToEditorText(text));
  }

 private:
  TMemo& memo_;
};

bool OverlapsHorizontally(const TControl& a, const TControl& b) {
  return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width();
}

int Bottom(const TControl& control) { return control.Top() + control.Height(); }

// A screen reader announces a text box by its accessible name, which the
// layout does not give. A sighted user takes the row of labels standing
// directly above the box as its heading, so that row names it: the captions
// from left to right, trimmed. Labels beside the box, or above something else
// that stands between them and the box, are no heading of it.
QString HeadingAbove(const TMemo& memo, const std::vector<TControl*>& controls) {
  const TLabel* nearest = nullptr;
  for (const TControl* control : controls) {
    const auto* label = dynamic_cast<const TLabel*>(control);
    if (label && Bottom(*label) <= memo.Top() && OverlapsHorizontally(*label, memo) &&
        (!nearest || Bottom(*label) > Bottom(*nearest)))
      nearest = label;
  }
  if (!nearest) return QString();
  std::vector<const TLabel*> row;
  for (const TControl* control : controls) {
    if (control == &memo || !OverlapsHorizontally(*control, memo)) continue;
    const auto* label = dynamic_cast<const TLabel*>(control);
    // No label above ends lower than the nearest, so those that end below its
    // top share its row.
    if (label && Bottom(*label) <= memo.Top() && Bottom(*label) > nearest->Top())
      row.push_back(label);
    else if (Bottom(*control) > Bottom(*nearest) && Bottom(*control) <= memo.Top())
      return QString();
  }
  std::sort(row.begin(), row.end(),
            [](const TLabel* a, const TLabel* b) { return a->Left() < b->Left(); });
  QStringList captions;
  for (const TLabel* label : row) {
    const QString caption = QString::fromStdString(label->Caption()).trimmed();
    if (!caption.isEmpty()) captions.append(caption);
  }
  return captions.join(QLatin1Char(' '));
}

void NameTextBoxes(const TWinControl* parent) {
  if (!parent) return;
  for (const TControl* control : parent->Controls()) {
    const auto* memo = dynamic_cast<const TMemo*>(control);
    QWidget* widget = memo ? WidgetOf(*memo) : nullptr;
    if (!widget) continue;
    const QString name = HeadingAbove(*memo, parent->Controls());
    if (widget->accessibleName() != name) widget->setAccessibleName(name);
  }
}

// The window of a form: a scroll area over a client area in which every
// control sits at its designed place. The scroll bars appear only when the
// window is made smaller than its controls.
class FormWindow final : public QMainWindow {
 public:
  explicit FormWindow(TForm& form) : form_(form) {
    auto* scroll_area = new QScrollArea(this);
    scroll_area->setFrameShape(QFrame::NoFrame);
    scroll_area->setFocusPolicy(Qt::NoFocus);
    scroll_area->setWidgetResizable(true);
    client_ = new QWidget;
    client_->setAutoFillBackground(true);
    scroll_area->setWidget(client_);
    setCentralWidget(scroll_area);
  }

  QWidget* Client() const { return client_; }

  // Places and sizes the window so that its outer rectangle, frame included,
  // is the designed one. The frame is known only once a window manager has
  // decorated the window, so this runs again when it changes.
  void ApplyGeometry() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    applied_frame_ = frame;
    const QSize client(form_.Width() - frame.left() - frame.right(),
                       form_.Height() - frame.top() - frame.bottom());
    resize(client);
    if (form_.Position() == poScreenCenter) {
      const QRect screen = QGuiApplication::primaryScreen()->geometry();
      move(screen.x() + (screen.width() - form_.Width()) / 2,
           screen.y() + (screen.height() - form_.Height()) / 2);
    } else {
      move(form_.Left(), form_.Top());
    }
  }

  void UpdateExtent() {
    int right = 0;
    int bottom = 0;
    for (const TControl* control : form_.Controls()) {
      right = std::max(right, control->Left() + control->Width());
      bottom = std::max(bottom, control->Top() + control->Height());
    }
    client_->setMinimumSize(right, bottom);
  }

 protected:
  bool event(QEvent* event) override {
    const bool handled = QMainWindow::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
        type == FrameExtentsChangedEvent())
      FollowFrame();
    return handled;
  }

  void showEvent(QShowEvent* event) override {
    QMainWindow::showEvent(event);
    // Without a window manager nothing activates a new window, and an inactive
    // window takes no keys.
    windowHandle()->requestActivate();
  }

  void closeEvent(QCloseEvent* event) override {
    event->accept();
    form_.Close();
  }

 private:
  // A window manager that frames the window changes its outer rectangle.
  void FollowFrame() {
    if (windowHandle() && windowHandle()->frameMargins() != applied_frame_) ApplyGeometry();
  }

  TForm& form_;
  QWidget* client_ = nullptr;
  QMargins applied_frame_;
};

class FormWindowPeer final : public WidgetPeer<FormPeer> {
 public:
  explicit FormWindowPeer(TForm& form) : form_(form), window_(new FormWindow(form)) {
    widget_ = window_;
  }

  void Update() override {
    if (!widget_) return;
    window_->setWindowTitle(QString::fromStdString(form_.Caption()));
    window_->setFont(ToQFont(*form_.Font()));
    QPalette palette = window_->Client()->palette();
    palette.setColor(QPalette::Window, ToQColor(form_.Color()));
    window_->Client()->setPalette(palette);
    window_->ApplyGeometry();
    window_->UpdateExtent();
  }

  void Show() override {
    if (!widget_) return;
    window_->UpdateExtent();
    window_->show();
    window_->activateWindow();
  }

 private:
  TForm& form_;
  FormWindow* window_;
};

}  // namespace

QWidget* WidgetOf(const TControl& control) {
  const auto* peer = dynamic_cast<const QtPeer*>(control.Peer());
  return peer ? peer->Widget() : nullptr;
}

}  // namespace classlib::qt

namespace classlib::platform {

std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) {
  auto peer = std::make_unique<qt::FormWindowPeer>(form);
  QWidget* client = static_cast<qt::FormWindow*>(peer->Widget())->Client();
  for (TControl* control : form.Controls()) {
    if (auto* label = dynamic_cast<TLabel*>(control))
      label->AttachPeer(std::make_unique<qt::LabelPeer>(*label, client));
    else if (auto* button = dynamic_cast<TButton*>(control))
      button->AttachPeer(std::make_unique<qt::ButtonPeer>(*button, client));
    else if (auto* memo = dynamic_cast<TMemo*>(control))
      memo->AttachPeer(std::make_unique<qt::MemoWidgetPeer>(*memo, client));
  }
  // The focus starts on the first control in tab order and Tab follows the
  // order; controls outside it never take the focus.
  const std::vector<TWinControl*> tab_list = form.TabList();
  for (std::size_t i = 1; i < tab_list.size(); ++i)
    QWidget::setTabOrder(qt::WidgetOf(*tab_list[i - 1]), qt::WidgetOf(*tab_list[i]));
  if (!tab_list.empty()) qt::WidgetOf(*tab_list.front())->setFocus();
  return peer;
}

}  // namespace classlib::platform
