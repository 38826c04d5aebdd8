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

  // Takes the form's rectangle again when the form's own bounds change.
  void FollowForm() {
    if (form_.OuterRect() == applied_outer_) return;
    applied_outer_ = form_.OuterRect();
    placed_ = false;
    corrections_ = 0;
    Place();
  }

 protected:
  bool event(QEvent* event) override {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
        Place();
        break;
      case QEvent::WindowStateChange:
        // Maximised or full screen, the window is the user's now. A window
        // manager may pass a new window through other states (minimised,
        // then normal) while it maps and frames it.
        if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) placed_ = true;
        break;
      default:
        if (event->type() == FrameExtentsChangedEvent()) Place();
        break;
    }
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
    TApplication::ReportInput(form_, {ControlInput::Kind::Close});
  }

 private:
  // Brings the outer rectangle, frame included, to the form's. A window
  // manager frames the window only after it has been mapped, and on a busy
  // machine after Qt has placed the client where the frame should have
  // gone: so the window is placed again on each event that tells of its
  // frame or its place, until it stands framed where it belongs. From then
  // on whatever the user or the window manager does (moving, maximising,
  // restoring, a new frame) stands. The corrections are bounded in case a
  // window manager keeps the window elsewhere.
  void Place() {
    if (placed_ || corrections_ > kMaxCorrections) return;
    QWindow* window = windowHandle();
    const QMargins frame = window ? window->frameMargins() : QMargins();
    const TRect outer = applied_outer_;
    const QSize client(outer.width - frame.left() - frame.right(),
                       outer.height - frame.top() - frame.bottom());
    const QPoint corner(outer.left, outer.top);
    if (!window) {
      resize(client);
      move(corner);
      return;
    }
    const bool sized = size() == client;
    const bool moved = window->frameGeometry().topLeft() == corner;
    if (sized && moved) {
      placed_ = !frame.isNull();
      return;
    }
    ++corrections_;
    if (!sized) resize(client);
    if (!moved) window->setFramePosition(corner);
  }

  static constexpr int kMaxCorrections = 8;

  TForm& form_;
  QWidget* client_ = nullptr;
  TRect applied_outer_;
  bool placed_ = false;
  int corrections_ = 0;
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
    window_->setFont(ToQFont(*form_.Font(), form_.ScreenFontHeight()));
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

  // Qt scales whole windows by itself: its logical pixels are the layout's.
  int PixelsPerInch() const override { return kDesignPixelsPerInch; }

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
