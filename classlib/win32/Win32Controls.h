#pragma once

// The peers of labels, buttons and text boxes: the system's STATIC, BUTTON
// and EDIT windows in a form's client area.

#include <memory>

#include "classlib/core/Controls.h"
#include "classlib/win32/Win32Text.h"

namespace classlib::win32 {

class Win32Form;

// What the form's window procedure asks of a control's window, where controls
// of different kinds answer differently. The system sends a control's
// notifications and colour requests to its parent, the form; the form hands
// each to the control's window, which alone knows what its codes mean (the
// same number means one thing from a STATIC and another from a LISTBOX).
class ChildWindow {
 public:
  virtual ~ChildWindow() = default;
  // What a notification of the window (WM_COMMAND's code) says the person
  // did, for the core; false where it says nothing that the core hears of.
  virtual bool Command(WORD /*code*/, ControlInput& /*input*/) const { return false; }
  // The same for the notifications that come as WM_NOTIFY.
  virtual bool Notify(const NMHDR& /*header*/, ControlInput& /*input*/) const { return false; }
  // Sets the colours of the window's next painting into the device context
  // and returns the background's brush (WM_CTLCOLOR*), or 0 for the system's
  // own colours.
  virtual LRESULT Colours(HDC) const { return 0; }
  // Whether Enter, pressed while the window has the focus, clicks it.
  virtual bool ClickedByEnter() const { return false; }
};

// What the form's window procedure reads of a control's window, behind that
// window's GWLP_USERDATA for as long as the window exists.
struct ControlState {
  TControl* control = nullptr;
  const ChildWindow* window = nullptr;
};

// The state of a window of a form's client area; null for any other window.
const ControlState* ControlStateOf(HWND window);

// The peer of the control in the form's client area, or null for a class
// that the backend does not show.
std::unique_ptr<ControlPeer> CreateWin32Peer(TControl& control, Win32Form& form);

}  // namespace classlib::win32
