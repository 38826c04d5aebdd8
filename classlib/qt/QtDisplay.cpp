#include "classlib/qt/QtDisplay.h"

#include <xcb/xcb.h>

#include "classlib/core/Backend.h"

namespace classlib::qt {

namespace {

constexpr char kHint[] = "; start it on a graphical desktop, or on a virtual one with xvfb-run.";

std::string Environment(const char* name) { return qEnvironmentVariable(name).toStdString(); }

bool XDisplayAnswers(const std::string& name) {
  xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

bool Said(const std::vector<QString>& messages, const char* words) {
  for (const QString& message : messages)
    if (message.contains(QLatin1String(words), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

QString ChooseDisplayPlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return {};
  const std::string x_display = Environment("DISPLAY");
  const std::string wayland_display = Environment("WAYLAND_DISPLAY");
  if (!x_display.empty() && (wayland_display.empty() || XDisplayAnswers(x_display)))
    return QStringLiteral("xcb");
  if (!wayland_display.empty()) return QStringLiteral("wayland");
  FailStart(std::string("cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY is set)") +
            kHint);
}

std::string StartFailure(const QString& platform, const std::vector<QString>& messages) {
  const std::string x_display = Environment("DISPLAY");
  const std::string wayland_display = Environment("WAYLAND_DISPLAY");
  // With both set, the X display was tried first and did not answer.
  const std::string x_too =
      x_display.empty() ? std::string() : ", and the X display '" + x_display + "' does not answer";
  if (platform == QLatin1String("wayland")) {
    if (Said(messages, "Could not find the Qt platform plugin \"wayland\""))
      return "cannot open the Wayland display '" + wayland_display +
             "': Qt's Wayland support (Debian package qt6-wayland) is not installed" + x_too + ".";
    return "cannot open a display (the Wayland display '" + wayland_display + "' does not answer" +
           x_too + ")" + kHint;
  }
  if (platform == QLatin1String("xcb") || Said(messages, "could not connect to display"))
    return "cannot open a display (the display '" + x_display + "' does not answer)" + kHint;
  for (const QString& message : messages)
    if (!message.trimmed().isEmpty())
      return "the desktop toolkit cannot start: " + message.trimmed().toStdString();
  return "the desktop toolkit cannot start.";
}

}  // namespace classlib::qt
