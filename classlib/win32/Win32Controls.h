#pragma once

// The peers of labels, buttons and text boxes: the system's STATIC, BUTTON
// and EDIT windows in a form's client area.

#include <memory>

#include "classlib/core/Controls.h"
#include "classlib/win32/Win32Text.h"

namespace classlib::win32 {

class Win32Form;

// What the form's window procedure asks of a control's window, where controls
// of different kinds answer differently.
class ChildWindow {
 public:
  virtual ~ChildWindow() = default;
  // Sets the colours of the window's next painting into the device context
  // and returns the background's brush (WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT),
  // or 0 for the system's own colours.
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
