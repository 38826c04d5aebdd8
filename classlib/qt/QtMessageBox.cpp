#include "classlib/qt/QtMessageBox.h"

#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include "classlib/qt/QtFrameExtents.h"

namespace classlib::qt {

PlainMessageBox::PlainMessageBox(const MessageBoxRequest& request)
    : QMessageBox(QMessageBox::NoIcon, QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), QMessageBox::Ok) {
  setTextFormat(Qt::PlainText);
  setWindowModality(Qt::ApplicationModal);
  setDefaultButton(QMessageBox::Ok);
  setEscapeButton(QMessageBox::Ok);
  button(QMessageBox::Ok)->setIcon(QIcon());  // some styles decorate it; the box is plain
  // The box shows its text in a label of its own; it is the one that holds
  // the text.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->text() != text()) continue;
    label->setObjectName(QLatin1String(kTextName));
    label->setWordWrap(true);
    label->setMaximumWidth(request.wrap_width);
  }
}

// The box's size settles only once it is shown, and its frame only once a
// window manager has decorated it.
bool PlainMessageBox::event(QEvent* event) {
  const bool handled = QMessageBox::event(event);
  if (event->type() == QEvent::Show || event->type() == QEvent::Resize ||
      event->type() == FrameExtentsChangedEvent())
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
