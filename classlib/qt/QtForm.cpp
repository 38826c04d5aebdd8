#include "classlib/qt/QtForm.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QWindow>

#include "classlib/qt/QtControls.h"
#include "classlib/qt/QtFrameExtents.h"

namespace classlib::qt {

namespace {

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
  // is the form's.
  void ApplyGeometry() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const TRect outer = form_.OuterRect();
    applied_frame_ = frame;
    applied_outer_ = outer;
    resize(outer.width - frame.left() - frame.right(), outer.height - frame.top() - frame.bottom());
    move(outer.left, outer.top);
  }

  // The form's rectangle rules until the window has appeared in its frame;
  // afterwards it changes only when the form's own bounds change.
  void FollowForm() {
    if (form_.OuterRect() != applied_outer_) ApplyGeometry();
  }

 protected:
  bool event(QEvent* event) override {
    const bool handled = QMainWindow::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == FrameExtentsChangedEvent()) FollowFrame();
    if (type == QEvent::WindowStateChange) placed_ = true;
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
  // A window manager frames the window only after it has been shown, and the
  // frame changes the outer rectangle: the designed place is taken again
  // then, once. After that, whatever the user or the window manager does
  // (moving, maximising, restoring, a new frame) stands.
  void FollowFrame() {
    if (placed_ || !windowHandle()) return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame != applied_frame_) ApplyGeometry();
    if (!frame.isNull()) placed_ = true;
  }

  TForm& form_;
  QWidget* client_ = nullptr;
  QMargins applied_frame_;
  TRect applied_outer_;
  bool placed_ = false;
};

class QtForm final : public FormPeer, public QtPeer {
 public:
  explicit QtForm(TForm& form) : form_(form), window_(new FormWindow(form)) {}
  ~QtForm() override { delete window_.data(); }

  QWidget* Widget() const override { return window_; }
  void* NativeHandle() const override { return window_.data(); }
  QWidget* Client() const { return window_ ? window_->Client() : nullptr; }

  void Update() override {
    if (!window_) return;
    window_->setWindowTitle(QString::fromStdString(form_.Caption()));
    window_->setFont(ToQFont(*form_.Font()));
    QPalette palette = window_->Client()->palette();
    palette.setColor(QPalette::Window, ToQColor(form_.Color()));
    window_->Client()->setPalette(palette);
    const TSize extent = form_.ClientExtent();
    window_->Client()->setMinimumSize(extent.width, extent.height);
    window_->FollowForm();
  }

  void SetFocus() override {
    if (window_) window_->setFocus();
  }

  void Show() override {
    if (!window_) return;
    window_->show();
    window_->activateWindow();
  }

 private:
  TForm& form_;
  QPointer<FormWindow> window_;
};

}  // namespace

std::unique_ptr<FormPeer> CreateQtForm(TForm& form) { return std::make_unique<QtForm>(form); }

QWidget* ClientArea(FormPeer& form) { return static_cast<QtForm&>(form).Client(); }

}  // namespace classlib::qt
