#include "classlib/qt/QtMessageBox.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <climits>

#include "classlib/qt/QtAccessibility.h"
#include "classlib/qt/QtFrameExtents.h"

namespace classlib::qt {

PlainMessageBox::PlainMessageBox(QWidget* owner) : QDialog(owner) {
  InstallAccessibility();
  setWindowModality(Qt::ApplicationModal);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  text_ = new QLabel;
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->setCenterButtons(true);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setDefault(true);
  // The class library's own button, the same in every language.
  ok_->setText(QStringLiteral("OK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(text_);
  layout->addWidget(buttons);
}

void PlainMessageBox::SetRequest(const MessageBoxRequest& request) {
  setWindowTitle(QString::fromStdString(request.caption));
  const QString text = QString::fromStdString(request.text);
  text_->setText(text);
  // Sized to the wrapped text itself: a layout would guess a wrapped label's
  // height from some other width.
  const QRect wrapped = text_->fontMetrics().boundingRect(
      QRect(0, 0, request.wrap_width, INT_MAX), Qt::TextWordWrap | Qt::TextExpandTabs, text);
  text_->setFixedSize(wrapped.size());
  // Wide enough for its whole caption too, where the toolkit draws the frame
  // itself and would cut it short.
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 4 * fontMetrics().height());
}

// The box's size settles only once it is shown, and its frame only once a
// window manager has decorated it.
bool PlainMessageBox::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  const QEvent::Type type = event->type();
  if (type == QEvent::Show) {
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
  if (type == QEvent::Show || type == QEvent::Resize || type == FrameExtentsChangedEvent())
    Centre();
  return handled;
}

// Works on the native window: the widget's own idea of its frame lags behind
// the window manager's.
void PlainMessageBox::Centre() {
  QWindow* window = windowHandle();
  if (!window) return;
  const QRect frame = window->frameGeometry();
  const TRect centred = CentredIn(DesktopBackend().ScreenRect(), {frame.width(), frame.height()});
  if (frame.topLeft() != QPoint(centred.left, centred.top))
    window->setFramePosition(QPoint(centred.left, centred.top));
}

}  // namespace classlib::qt
