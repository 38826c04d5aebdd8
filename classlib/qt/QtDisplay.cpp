/*
 * Finds a display by connecting to it, and words the failure when none can be used.
 * ChooseDisplayPlatform tries the X display first and the Wayland socket second; if neither
 * answers, it passes StartFailure's text to FailStart. StartFailure can also be given the
 * toolkit's own messages, which it searches for known causes. Nothing is kept between calls: each
 * function reads the environment again.
 */
#include "classlib/qt/QtDisplay.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "classlib/core/Backend.h"

namespace classlib::qt {

namespace {

// Begins with a semicolon and ends with the full stop, so the text it is added to must have no
// closing punctuation.
constexpr char kHint[] = "; start it on a graphical desktop, or on a virtual one with xvfb-run.";

// A variable that is unset and one that is set to nothing both give an empty string.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool XDisplayAnswers(const std::string& name) {
  xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
  // xcb_connect returns an object even when it fails, never null, so the error is asked for here
  // and the object is released in both cases.
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

// Whether a Wayland compositor listens on the display's socket, found as
// libwayland finds it: a name relative to XDG_RUNTIME_DIR, or a full path. A
// socket handed over by whoever started the program (WAYLAND_SOCKET) is left
// to the toolkit.
bool WaylandDisplayAnswers(const std::string& name) {
  if (!Environment("WAYLAND_SOCKET").empty()) return true;
  // The name must not be empty, which the caller checks. With XDG_RUNTIME_DIR=/run/user/1000,
  // "wayland-0" becomes /run/user/1000/wayland-0.
  const std::string path = name.front() == '/' ? name : Environment("XDG_RUNTIME_DIR") + "/" + name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating zero: where sun_path has 108 bytes, 107 characters fit
  // and 108 are refused.
  if (path.front() != '/' || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return true;  // no socket to try with: the toolkit will say
  // The file's existence would prove little, since a socket file can outlast its compositor;
  // connecting fails unless something listens.
  const bool answers =
      connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(socket_fd);
  return answers;
}

bool Contains(const std::string& text, std::string words) {
  const auto lower = [](std::string value) {
    // tolower is undefined for negative values, which bytes beyond ASCII have where char is
    // signed, hence the cast.
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value;
  };
  return lower(text).find(lower(std::move(words))) != std::string::npos;
}

bool Said(const std::vector<std::string>& messages, const char* words) {
  return std::any_of(messages.begin(), messages.end(),
                     [&](const std::string& message) { return Contains(message, words); });
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // The first search found a character, so the last one exists too. For "  no\n" they are at 2 and
  // 3, which gives a length of 2.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string ChooseDisplayPlatform() {
  if (!Environment("QT_QPA_PLATFORM").empty()) return {};
  const std::string x_display = Environment("DISPLAY");
  const std::string wayland_display = Environment("WAYLAND_DISPLAY");
  if (x_display.empty() && wayland_display.empty())
    FailStart(std::string("cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY is set)") +
              kHint);
  if (!x_display.empty() && XDisplayAnswers(x_display)) return "xcb";
  if (wayland_display.empty() || !WaylandDisplayAnswers(wayland_display)) {
    // Names the platform tried last: "xcb" only when WAYLAND_DISPLAY is empty. There are no
    // messages yet, as the toolkit has not run.
    FailStart(StartFailure(wayland_display.empty() ? "xcb" : "wayland", {}));
  }
  return "wayland";
}

std::string StartFailure(const std::string& platform, const std::vector<std::string>& messages) {
  const std::string x_display = Environment("DISPLAY");
  const std::string wayland_display = Environment("WAYLAND_DISPLAY");
  // With both set, the X display was tried first and did not answer.
  const std::string x_too =
      x_display.empty() ? std::string() : ", and the X display '" + x_display + "' does not answer";
  if (platform == "wayland") {
    if (Said(messages, "Could not find the Qt platform plugin \"wayland\""))
      return "cannot open the Wayland display '" + wayland_display +
             "': Qt's Wayland support (Debian package qt6-wayland) is not installed" + x_too + ".";
    return "cannot open a display (the Wayland display '" + wayland_display + "' does not answer" +
           x_too + ")" + kHint;
  }
  // When the user chose the platform its name may be empty here, so the toolkit's own words also
  // identify a display that did not answer.
  if (platform == "xcb" || Said(messages, "could not connect to display"))
    return "cannot open a display (the display '" + x_display + "' does not answer)" + kHint;
  // With no known cause, the first message that is not blank is passed on.
  for (const std::string& message : messages)
    if (!Trimmed(message).empty()) return "the desktop toolkit cannot start: " + Trimmed(message);
  return "the desktop toolkit cannot start.";
}

std::string ProgramFile() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::uint64_t SteadyMilliseconds() {
  // The clock's starting point is arbitrary, so only differences between two readings mean
  // anything.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace classlib::qt
