// The class library on Qt 6 Widgets, for Linux and other Qt desktops.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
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
#include "classlib/qt/QtDisplay.h"
#include "classlib/qt/QtForm.h"
#include "classlib/qt/QtFrameExtents.h"
#include "classlib/qt/QtMessageBox.h"
#include "classlib/qt/QtModule.h"

namespace classlib::qt {

namespace {

// While the toolkit starts, its messages are held back: if it cannot start
// it says so in several lines and aborts, and the user should see one clear
// line instead.
std::vector<std::pair<QtMsgType, QString>> held_messages;
std::string chosen_platform;

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  held_messages.emplace_back(type, message);
  if (type == QtFatalMsg) {
    std::vector<std::string> messages;
    for (const auto& held : held_messages) messages.push_back(held.second.toStdString());
    FailStart(StartFailure(chosen_platform, messages));
  }
}

// Set in the environment, this passes the toolkit's own messages on to
// stderr, for developers; otherwise the program's stderr carries only what
// the program itself has to say.
constexpr char kToolkitMessagesVariable[] = "CLASSLIB_TOOLKIT_MESSAGES";
QtMessageHandler toolkit_output = nullptr;

bool ToolkitMessagesWanted() { return !qEnvironmentVariableIsEmpty(kToolkitMessagesVariable); }

// Once the toolkit runs, its warnings are about things the user can do
// nothing about (a missing font for a pasted script, no browser to open).
// One of them the user must hear of: Qt ends the process when the connection
// to the X server or the Wayland compositor breaks.
void FilterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("connection broke"))) DisplayLost();
  if (ToolkitMessagesWanted() || type == QtFatalMsg) toolkit_output(type, context, message);
}

// The terminal the user sees, while stderr itself is sent elsewhere.
int user_stderr = STDERR_FILENO;

// Sends the process's stderr to /dev/null for its lifetime, so that what the
// toolkit's libraries print past Qt's own messages (libwayland, xdg-open and
// the browser it starts) stays off the user's terminal.
class QuietStderr final {
 public:
  QuietStderr() {
    if (ToolkitMessagesWanted()) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0) {
      if (null >= 0) close(null);
      return;
    }
    dup2(null, STDERR_FILENO);
    close(null);
    user_stderr = saved_;
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    user_stderr = STDERR_FILENO;
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

class QtBackend final : public Backend {
 public:
  void Start() override {
    if (application_) return;
    static std::string program_name = std::filesystem::path(ModuleFileName()).filename().string();
    static std::string platform_option = "-platform";
    static std::string platform = chosen_platform;
    static char* argv[] = {program_name.data(), platform_option.data(), platform.data(), nullptr};
    static int argc = platform.empty() ? 1 : 3;
#ifdef CLASSLIB_DESKTOP_FILE_NAME
    // Ties the windows to their desktop entry, so that docks and task bars
    // show the entry's name and icon: on Wayland it is the app id, read when
    // the connection opens, so it is set before the toolkit starts. On X11 the
    // entry names the window class instead (StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral(CLASSLIB_DESKTOP_FILE_NAME));
#endif
    toolkit_output = qInstallMessageHandler(HoldMessage);
    {
      QuietStderr quiet;
      application_ = new QApplication(argc, argv);
    }
    qInstallMessageHandler(FilterMessage);
    WatchFrameExtents();
    // The text box's own menu speaks the user's language, as the system's
    // does on Windows: Qt's translations for the locale, where installed.
    auto* translator = new QTranslator(application_);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(translator);
    for (const auto& [type, message] : held_messages)
      qt_message_output(type, QMessageLogContext(), message);
    held_messages.clear();
    QApplication::setQuitOnLastWindowClosed(false);
  }

  void ReportStartFailure(const std::string& line) override {
    const std::string text = line + "\n";
    [[maybe_unused]] const auto written = write(user_stderr, text.data(), text.size());
  }

  std::string ModuleFileName() const override { return ProgramFile(); }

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

  std::unique_ptr<ControlPeer> CreateControlPeer(TControl& control, FormPeer& form) override {
    return CreateQtPeer(control, ClientArea(form));
  }

  void RunMessageLoop() override { QApplication::exec(); }

  void QuitMessageLoop() override { QCoreApplication::quit(); }

  void ShowMessageBox(const MessageBoxRequest& request) override {
    MakeBoxFor(QApplication::activeWindow());
    const QPointer<PlainMessageBox> box = std::exchange(prepared_box_, nullptr);
    box->SetRequest(request);
    box->exec();
    delete box;  // unless its window went first, and took it along
  }

  void PrepareDuringPause() override {
    if (!application_) return;
    PrepareHiddenWindows();
    PrepareMessageBox();
  }

  void Sleep(unsigned milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  std::uint64_t Milliseconds() const override { return SteadyMilliseconds(); }

  // Qt hands the address to xdg-open as a single argument, with no command
  // shell between. A failure is the caller's to report, or not.
  bool OpenAddress(void*, const std::string& address, int) override {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    QuietStderr quiet;
    return QDesktopServices::openUrl(url);
  }

 private:
  // Does, while the program pauses anyway, what the first show of a hidden
  // window would otherwise do after the pause: polish the widgets with their
  // style, lay them out, and paint them once, which loads the fonts and the
  // glyphs of their texts. The painting goes to an image no one sees;
  // nothing is shown and no event is dispatched.
  void PrepareHiddenWindows() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (!window->isVisible()) PaintOnce(window);
  }

  // A handler that pauses while a window is active may show a message box
  // next: one is built and painted, empty, for that window, and only its text
  // is new when it shows. It has no native window yet, so nothing, not even
  // assistive technology, sees it.
  void PrepareMessageBox() {
    QWidget* owner = QApplication::activeWindow();
    if (!owner || !MakeBoxFor(owner)) return;
    prepared_box_->adjustSize();
    PaintOnce(prepared_box_);
  }

  // Makes the message box for this window, unless one is ready for it;
  // says whether it made one.
  bool MakeBoxFor(QWidget* owner) {
    if (prepared_box_ && prepared_box_->parentWidget() == owner) return false;
    delete prepared_box_;
    prepared_box_ = new PlainMessageBox(owner);
    return true;
  }

  // Paints the hidden window into an image no one sees, the first time only.
  static void PaintOnce(QWidget* window) {
    if (window->property(kPaintedProperty).toBool()) return;
    window->setProperty(kPaintedProperty, true);
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    window->render(&image);
  }

  static constexpr char kPaintedProperty[] = "classlib_painted";
  QApplication* application_ = nullptr;
  QPointer<PlainMessageBox> prepared_box_;
};

}  // namespace

}  // namespace classlib::qt

// Never destroyed: the toolkit's own globals go at exit in an order of their
// own, and nothing of the class library may outlive them.
extern "C" __attribute__((visibility("default"))) classlib::Backend* classlib_qt_backend(
    const char* platform) {
  static classlib::Backend* const backend = [platform] {
    classlib::qt::chosen_platform = platform;
    return new classlib::qt::QtBackend;
  }();
  return backend;
}
