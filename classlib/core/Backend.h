#pragma once

// The one interface between the class library's core and a desktop toolkit.
//
// The core decides; a backend draws and reports input. Everything that the
// window does and that does not depend on the toolkit (where the window goes,
// the tab order and the first focus, which labels size themselves, line
// breaks, accessible names, the message box's wrap width and centre, the text
// of a start-up failure) is computed by the core and read by the backend from
// the core's objects. Exactly one backend is linked into a program; the core
// and the program never see its toolkit.
//
// What a backend implements: the Backend class below, a FormPeer, and one
// peer for each class of control that the core lists (ControlClasses, in
// Controls.h): a ControlPeer, or the LabelPeer or MemoPeer below where the
// core asks the widget more. MakeListedPeer finds it by the control's class.
//
// What a backend calls back into the core, and when:
// - ReportInput() (Input.h): whatever the person does to a control, with
//   what it carries. A click, when the user clicks a button or a label,
//   presses a focused button with Space or Enter, or an assistive technology
//   invokes the control's default action; a close, for the form, when the
//   user closes the window (its close box, its system menu, Alt+F4), after
//   the backend has hidden it. Called from the message loop, never from
//   inside another core call. Each control's peer reads its own widget's
//   notifications and says what they are; which handler runs is the core's
//   to decide.
// - FailStart(): from Backend::CheckDisplay() or Backend::Start() when the
//   toolkit cannot start, with what failed. It does not return.
// - DisplayLost(): when the connection to the display breaks (the display
//   server ended, the user's session went away). It does not return.
// - TForm::PixelsPerInchChanged(): when a window's density has changed (it
//   moved to a monitor of another density, or the page it stands on changed
//   size), after the backend has given the window the place the system
//   suggests for it. Never from inside another core call, except
//   Backend::ShowMessageBox, while the box is open.
//
// Screen density. A layout gives every place, size and font height in pixels
// at 96 pixels per inch. Each window's peer reports the density it is shown
// at (FormPeer::PixelsPerInch()), and the core scales by it: a backend shows
// TControl::ScreenBounds(), TControl::ScreenFontHeight() and
// TForm::OuterRect(), which are in the screen's own pixels, never the
// layout's BoundsRect() or font height. A toolkit that scales whole windows
// by itself reports 96, and these are then the layout's values.
//
// A person's larger text. Where the toolkit draws text larger than asked, by
// the person's own setting (a browser's minimum font size or its text-only
// zoom), the window peer says how much larger (FormPeer::TextZoom()), and the
// core scales the form as a layout with a TextHeight is scaled when its font
// measures otherwise: every place and size by the measured text height
// against the layout's (TForm::TextPixelsPerInch()). The toolkit still draws
// the text larger by itself, so the font heights the core gives
// (ScreenFontHeight()) are those of the density before that scaling.
// A backend reads the core's objects (TForm, TLabel, TMemo, ...) whenever a
// peer's Update() asks it to; it never changes them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "classlib/core/Geometry.h"

namespace classlib {

class TControl;
class TForm;

// The backend's counterpart of a control: the widget that shows it.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  // Shows every property of the control again: bounds (in its form's client
  // area), caption, font, colours, cursor. Called by the core after each
  // change, and once right after the peer is created.
  virtual void Update() = 0;
  // Gives the control the keyboard focus, now or, while its window is not
  // active, as soon as the window is activated.
  virtual void SetFocus() = 0;
  // The toolkit's own handle of the widget, for calls that take an owner.
  virtual void* NativeHandle() const = 0;
  // What assistive technology announces the widget as, for a control that
  // shows no caption of its own to be named by (TControl::AccessibleName()).
  // A backend gives every kind of control this from one place.
  virtual void SetAccessibleName(const std::string& /*name*/) {}
};

class LabelPeer : public ControlPeer {
 public:
  // The size that the label's caption takes in the label's font at its
  // screen height (TControl::ScreenFontHeight()), in the screen's pixels,
  // trailing blanks included, as it stands in the core now (not as last
  // shown). The core sizes a label to it when the label sizes itself.
  virtual TSize TextExtent() const = 0;
};

// The text box's widget owns the text while it is on screen, because the user
// edits it there. Its lines are separated by LineBreak(); the core converts
// from and to its own CR LF.
class MemoPeer : public ControlPeer {
 public:
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string_view LineBreak() const { return "\n"; }
};

// A top-level window, whose client area holds the controls' widgets. Update()
// places its outer rectangle, frame included, at TForm::OuterRect() and makes
// its client area scroll over TForm::ClientExtent() when it is smaller.
class FormPeer : public ControlPeer {
 public:
  // The density, in pixels per inch, of the monitor the window is on, in the
  // pixels the backend places windows and controls in: 96 where the toolkit
  // scales by itself. Valid from the peer's creation on; when it changes, the
  // backend calls TForm::PixelsPerInchChanged().
  virtual int PixelsPerInch() const = 0;
  // How many times larger than asked the toolkit draws this window's text,
  // by the person's own settings, measured on the form's font at its screen
  // height: 1 where the person has changed nothing, whatever the platform's
  // own fonts measure. Where it is not 1, PixelsPerInch() is one at which the
  // layout, scaled for the larger text (TForm::TextScaledDensity()), is shown.
  virtual double TextZoom() const { return 1; }
  // Shows and activates the window, honouring a minimised or maximised start
  // that whoever started the program asked for.
  virtual void Show() = 0;
};

// A modal message box, as TApplication::ShowMessage asks for it: no icon, one
// OK button that Enter and Esc also press, the caption, the text wrapped at
// wrap_width pixels of the screen. The backend centres its outer rectangle on
// the screen with CentredIn(ScreenRect(), outer size), again whenever its
// frame changes.
struct MessageBoxRequest {
  std::string caption;
  std::string text;
  int wrap_width = 0;
  // How much larger than designed the box's frame and button are drawn: the
  // main form's scale for a person's larger text (TForm::TextScale()).
  double scale = 1;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Checks, cheaply and before anything else, that there is a display the
  // toolkit can start on; calls FailStart() when there is none, so that a
  // program without one ends at once. Called by TApplication::Initialize().
  virtual void CheckDisplay() {}
  // Starts the toolkit; calls FailStart() when it cannot. The core calls it
  // once, through StartedBackend(), when it first needs the toolkit: at the
  // first pause of a form's OnCreate handler, whose time it is part of, or
  // else just before the first window is shown. Until then only
  // CheckDisplay(), ReportStartFailure(), ModuleFileName(), Milliseconds(),
  // PrepareDuringPause(), Sleep() and QuitMessageLoop() may be called.
  virtual void Start() = 0;
  // Tells the user why the program cannot start, or cannot go on, where the
  // user will see it: the line is complete, the core has composed it.
  virtual void ReportStartFailure(const std::string& line) = 0;

  // The full path of the running program's file.
  virtual std::string ModuleFileName() const = 0;
  // The application's icon, as the program carries it (an .ico file).
  virtual void SetApplicationIcon(std::string_view icon_file) = 0;
  // The primary screen, in the pixels the backend places windows in: the
  // screen's own, which are the layout's where the toolkit scales by itself.
  // The message box's wrap width is half its width.
  virtual TRect ScreenRect() const = 0;

  // The peers. The core creates the form's peer first, then one peer for each
  // control, those that take the focus first and in tab order: a backend's
  // focus chain follows the order of creation. They are created hidden when
  // first needed: at the first pause in the form's OnCreate handler, or else
  // just before the form is shown.
  virtual std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) = 0;
  // The peer of a control of the form, of the kind its class names
  // (TControl::ClassName()): the LabelPeer of a TLabel, and so on. Null for
  // a class the backend does not show, which ends the start naming it.
  virtual std::unique_ptr<ControlPeer> CreateControlPeer(TControl& control, FormPeer& form) = 0;
  // Called before each of a window's peers is made, the form's first: a
  // toolkit that must not be kept busy for long at a stretch (a browser's
  // page, on a slow phone) may take a turn here. Input that comes meanwhile
  // waits in the queue; no handler runs.
  virtual void HandBack() {}

  // Dispatches events until QuitMessageLoop(), which may be called from a
  // handler the loop runs.
  virtual void RunMessageLoop() = 0;
  virtual void QuitMessageLoop() = 0;

  // Returns when the user has dismissed the box.
  virtual void ShowMessageBox(const MessageBoxRequest& request) = 0;

  // The backend's part of the work the core does while the program pauses
  // anyway (TForm::PrepareDuringPause()): whatever showing its hidden
  // windows will need, and a message box that may follow, readied unseen,
  // with nothing shown and no event dispatched. Nothing before the toolkit
  // has started. Its time is part of the pause.
  virtual void PrepareDuringPause() {}
  // Blocks the GUI thread for that long and does nothing else: the windows
  // neither repaint nor answer meanwhile, and no event is dispatched.
  virtual void Sleep(unsigned milliseconds) = 0;
  // A clock that never goes back, in whole milliseconds from a moment of the
  // backend's choosing: the core times what it does in a pause with it.
  virtual std::uint64_t Milliseconds() const = 0;

  // Hands a complete address (it has its scheme) to the desktop's default
  // program for it, owned by the given window (a NativeHandle(), or null).
  // Nothing passes through a command shell. Returns whether it was handed on.
  virtual bool OpenAddress(void* owner, const std::string& address, int show_command) = 0;
};

// The backend linked into this program. Each backend defines it; the object
// lives until the process ends.
Backend& DesktopBackend();

// The same backend, its toolkit started (Backend::Start()) and given the
// application's icon the first time the core asks for it.
Backend& StartedBackend();

// Ends a program that cannot start: "<program file>: <what>", reported
// through the backend, then exit status 1.
[[noreturn]] void FailStart(const std::string& what);

// Ends a program whose display has gone: one line saying so, exit status 1,
// and no destructor run against a toolkit that is half gone.
[[noreturn]] void DisplayLost();

}  // namespace classlib
