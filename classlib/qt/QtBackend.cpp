// The class library on Qt 6 Widgets, for Linux and other Qt desktops.

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "classlib/core/Backend.h"
#include "classlib/qt/QtControls.h"
#include "classlib/qt/QtForm.h"
#include "classlib/qt/QtFrameExtents.h"
#include "classlib/qt/QtMessageBox.h"

namespace classlib::qt {

namespace {

// While the toolkit starts, its messages are held back: if it cannot start
// it says so in several lines and aborts, and the user should see one clear
// line instead.
std::vector<std::pair<QtMsgType, QString>> held_messages;

// What went wrong, told from what Qt said before giving up.
std::string StartFailure() {
  for (const auto& [type, message] : held_messages) {
    if (message.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive)) {
      const QByteArray display = qgetenv("DISPLAY");
      return "cannot open a display (the display '" + display.toStdString() +
             "' does not answer); start it on a graphical desktop, or on a virtual one with "
             "xvfb-run.";
    }
  }
  for (const auto& [type, message] : held_messages) {
    if (type == QtWarningMsg || type == QtCriticalMsg)
      return "the desktop toolkit cannot start: " + message.trimmed().toStdString();
  }
  return "the desktop toolkit cannot start.";
}

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  held_messages.emplace_back(type, message);
  if (type == QtFatalMsg) FailStart(StartFailure());
}

class QtBackend final : public Backend {
 public:
  void Start() override {
    if (application_) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
      FailStart(
          "cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it on a "
          "graphical desktop, or on a virtual one with xvfb-run.");

    static std::string program_name = std::filesystem::path(ModuleFileName()).filename().string();
    static int argc = 1;
    static char* argv[] = {program_name.data(), nullptr};
#ifdef CLASSLIB_DESKTOP_FILE_NAME
    // Ties the windows to their desktop entry, so that docks and task bars
    // show the entry's name and icon: on Wayland it is the app id, read when
    // the connection opens, so it is set before the toolkit starts. On X11 the
    // entry names the window class instead (StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral(CLASSLIB_DESKTOP_FILE_NAME));
#endif
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    application_ = new QApplication(argc, argv);
    qInstallMessageHandler(previous);
    WatchFrameExtents();
    for (const auto& [type, message] : held_messages)
      qt_message_output(type, QMessageLogContext(), message);
    held_messages.clear();
    QApplication::setQuitOnLastWindowClosed(false);
  }

  void ReportStartFailure(const std::string& line) override {
    std::fprintf(stderr, "%s\n", line.c_str());
  }

  std::string ModuleFileName() const override {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
  }

  void SetApplicationIcon(std::string_view icon_file) override {
    QPixmap icon;
    if (icon.loadFromData(reinterpret_cast<const uchar*>(icon_file.data()),
                          static_cast<uint>(icon_file.size()), "ICO"))
      QApplication::setWindowIcon(QIcon(icon));
  }

  TRect ScreenRect() const override {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x(), screen.y(), screen.width(), screen.height()};
  }

  std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override { return CreateQtForm(form); }

  std::unique_ptr<LabelPeer> CreateLabelPeer(TLabel& label, FormPeer& form) override {
    return CreateQtLabel(label, ClientArea(form));
  }

  std::unique_ptr<ButtonPeer> CreateButtonPeer(TButton& button, FormPeer& form) override {
    return CreateQtButton(button, ClientArea(form));
  }

  std::unique_ptr<MemoPeer> CreateMemoPeer(TMemo& memo, FormPeer& form) override {
    return CreateQtMemo(memo, ClientArea(form));
  }

  void RunMessageLoop() override { QApplication::exec(); }

  void QuitMessageLoop() override { QCoreApplication::quit(); }

  void ShowMessageBox(const MessageBoxRequest& request) override {
    PlainMessageBox box(request);
    box.exec();
  }

  void Sleep(unsigned milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  // Qt hands the address to xdg-open as a single argument, with no command
  // shell between.
  bool OpenAddress(void*, const std::string& address, int) override {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
  }

 private:
  QApplication* application_ = nullptr;
};

}  // namespace

}  // namespace classlib::qt

namespace classlib {

// Never destroyed: the toolkit's own globals go at exit in an order of their
// own, and nothing of the class library may outlive them.
Backend& DesktopBackend() {
  static Backend* const backend = new qt::QtBackend;
  return *backend;
}

}  // namespace classlib
