#pragma once

// The peer of a form: a top-level window of the form's own class, whose
// client area holds the controls' windows and scrolls over them when the
// window is smaller than they are.

#include "classlib/core/Forms.h"
#include "classlib/win32/Win32Text.h"

namespace classlib::win32 {

// What the form's window procedure works with, behind the window's
// GWLP_USERDATA for as long as the window exists.
struct FormState {
  TForm* form = nullptr;
  // The background, in the colour it was made for. A brush of a system colour
  // belongs to the system; any other was made here, and goes with the state.
  HBRUSH background = nullptr;
  bool owns_background = false;
  TColor background_color = 0;
  // How far the client area has been scrolled: the controls' windows stand
  // that far up and left of their places.
  POINT scroll_origin{0, 0};
  // The control that had the focus when the window was last active, or that
  // is to have it when the window is next activated.
  HWND saved_focus = nullptr;
  // The density of the monitor the window is on, in pixels per inch.
  int pixels_per_inch = kDesignPixelsPerInch;
  // While the window takes the place the system suggests for a new density,
  // that place stands: the form's scaled rectangle does not replace it.
  bool taking_suggested_place = false;
};

class Win32Form final : public FormPeer {
 public:
  // Creates the window, hidden; ends the program when it cannot.
  Win32Form(TForm& form, HICON icon);
  ~Win32Form() override;
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  void Update() override;
  void SetFocus() override;
  void Show() override;
  void* NativeHandle() const override { return window_; }
  int PixelsPerInch() const override { return state_.pixels_per_inch; }

  HWND Window() const { return window_; }
  POINT ScrollOrigin() const { return state_.scroll_origin; }
  // Gives the control's window the focus now, if the form's window is
  // active, and whenever the window is activated again.
  void FocusControl(HWND control);

 private:
  void ShowBackground();

  TForm& form_;
  FormState state_;
  HWND window_ = nullptr;
  // The outer rectangle last given to the window: it is given again only
  // when the form's changes, so that the user's moves stand otherwise.
  bool placed_ = false;
  TRect placed_outer_;
};

// The keys a form handles for its controls, before the message is
// dispatched. Returns whether the message was used.
bool HandleFormKey(const MSG& message);

}  // namespace classlib::win32
