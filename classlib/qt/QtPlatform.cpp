#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "classlib/core/Platform.h"
#include "classlib/qt/QtFrameExtents.h"

namespace classlib::platform {

namespace {

QApplication* application = nullptr;

std::string ProgramName() {
  return std::filesystem::path(ModuleFileName()).filename().string();
}

[[noreturn]] void NoDisplay(const std::string& reason) {
  std::fprintf(stderr,
               "%s: cannot open a display (%s); start it on a graphical desktop, or on a "
               "virtual one with xvfb-run.\n",
               ProgramName().c_str(), reason.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// While the toolkit starts, its messages are held back: if it cannot reach a
// display it says so in several lines and aborts, and the user should see one
// clear line instead.
std::vector<std::pair<QtMsgType, QString>> held_messages;

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    const QByteArray display = qgetenv("DISPLAY");
    NoDisplay(display.isEmpty() ? std::string("no display is set")
                                : "the display '" + display.toStdString() + "' does not answer");
  }
  held_messages.emplace_back(type, message);
}

// The message box of ShowMessage. Qt centres a parentless box on the
// available area, which comes out too high on some screens; this one centres
// itself, frame included, on the whole screen.
class PlainMessageBox final : public QMessageBox {
 public:
  PlainMessageBox(const QString& caption, const QString& text)
      : QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok) {
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
    setDefaultButton(QMessageBox::Ok);
    setEscapeButton(QMessageBox::Ok);
    button(QMessageBox::Ok)->setIcon(QIcon());  // some styles decorate it; the box is plain
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      label->setWordWrap(true);
      label->setMaximumWidth(screen.width() / 2);
    }
  }

 protected:
  // The box's size settles only once it is shown, and its frame only once a
  // window manager has decorated it.
  bool event(QEvent* event) override {
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize ||
        event->type() == qt::FrameExtentsChangedEvent())
      Centre();
    return handled;
  }

 private:
  // Works on the native window: the widget's own idea of its frame lags
  // behind the window manager's.
  void Centre() {
    QWindow* window = windowHandle();
    if (!window) return;
    const QRect frame = window->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centred(screen.x() + (screen.width() - frame.width()) / 2,
                         screen.y() + (screen.height() - frame.height()) / 2);
    if (frame.topLeft() != centred) window->setFramePosition(centred);
  }
};

}  // namespace

void Start() {
  if (application) return;
  const bool platform_chosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  if (!platform_chosen && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");

  static std::string program_name = ProgramName();
  static int argc = 1;
  static char* argv[] = {program_name.data(), nullptr};
#ifdef CLASSLIB_DESKTOP_FILE_NAME
  // Ties the windows to their desktop entry, so that docks and task bars show
  // the entry's name and icon: on Wayland it is the app id, read when the
  // connection opens, so it is set before the toolkit starts. On X11 the entry
  // names the window class instead (StartupWMClass).
  QGuiApplication::setDesktopFileName(QStringLiteral(CLASSLIB_DESKTOP_FILE_NAME));
#endif
  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  application = new QApplication(argc, argv);
  qInstallMessageHandler(previous);
  qt::WatchFrameExtents();
  for (const auto& [type, message] : held_messages)
    qt_message_output(type, QMessageLogContext(), message);
  held_messages.clear();
  QApplication::setQuitOnLastWindowClosed(false);
}

void ReportStartFailure(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
}

void RunMessageLoop() { QApplication::exec(); }

void QuitMessageLoop() { QCoreApplication::quit(); }

void SetApplicationIcon(std::string_view icon_file) {
  QPixmap icon;
  if (icon.loadFromData(reinterpret_cast<const uchar*>(icon_file.data()),
                        static_cast<uint>(icon_file.size()), "ICO"))
    QApplication::setWindowIcon(QIcon(icon));
}

void ShowMessageBox(const std::string& caption, const std::string& text) {
  PlainMessageBox box(QString::fromStdString(caption), QString::fromStdString(text));
  box.exec();
}

std::string ModuleFileName() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace classlib::platform
