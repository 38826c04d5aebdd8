#pragma once

// The peers of labels, buttons and text boxes: the system's STATIC, BUTTON
// and EDIT windows in a form's client area.

#include <memory>

#include "classlib/core/Controls.h"
#include "classlib/win32/Win32Text.h"

namespace classlib::win32 {

class Win32Form;

// What the form's window procedure reads of a control's window, behind that
// window's GWLP_USERDATA for as long as the window exists.
struct ControlState {
  TControl* control = nullptr;
};

// The control that a window of a form's client area shows; for no other
// window.
TControl* ControlOf(HWND window);

std::unique_ptr<LabelPeer> CreateWin32Label(TLabel& label, Win32Form& form);
std::unique_ptr<ButtonPeer> CreateWin32Button(TButton& button, Win32Form& form);
std::unique_ptr<MemoPeer> CreateWin32Memo(TMemo& memo, Win32Form& form);

}  // namespace classlib::win32
