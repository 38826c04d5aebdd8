#pragma once

// What the core asks of a desktop backend. Exactly one backend is linked into
// a program; the core and the program never see its toolkit.

#include <memory>
#include <string>
#include <string_view>

namespace classlib {
class TForm;
class FormPeer;
}  // namespace classlib

namespace classlib::platform {

// Starts the toolkit. Without a usable display, prints one line saying so and
// ends the process with status 1.
void Start();

// Tells the user why the program cannot start, where the user will see it.
void ReportStartFailure(const std::string& message);

// Creates the window of a form and the widgets of all its controls, attaching
// each control's peer.
std::unique_ptr<FormPeer> CreateFormPeer(TForm& form);

void RunMessageLoop();
void QuitMessageLoop();

void SetApplicationIcon(std::string_view icon_file);

// Shows a modal message box and returns when the user has dismissed it.
void ShowMessageBox(const std::string& caption, const std::string& text);

// The full path of the running program's file.
std::string ModuleFileName();

}  // namespace classlib::platform
