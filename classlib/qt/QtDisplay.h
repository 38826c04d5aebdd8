#pragma once

// Which of the session's displays the program opens, and what to tell the
// user when none can be opened.
//
// On a Wayland session an X display (XWayland) is usually there too. A
// native Wayland client cannot place its windows, so the X display is used
// whenever it answers, and Wayland only when it is all there is. The choice
// goes to the toolkit as its -platform argument, never through the
// environment, which xdg-open and the browser would inherit.

#include <cstdint>
#include <string>
#include <vector>

namespace classlib::qt {

// The platform plugin to ask for: "xcb" or "wayland", whichever display
// answers, or empty when the user chose one (QT_QPA_PLATFORM). Ends the
// program when no display answers.
std::string ChooseDisplayPlatform();

// Why the toolkit could not start on the chosen platform, told from what it
// said before it gave up.
std::string StartFailure(const std::string& platform, const std::vector<std::string>& messages);

// What the backend and the program's loader both answer without the toolkit:
// the running program's file, and a clock that never goes back, in whole
// milliseconds.
std::string ProgramFile();
std::uint64_t SteadyMilliseconds();

}  // namespace classlib::qt
