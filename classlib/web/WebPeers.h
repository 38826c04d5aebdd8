#pragma once

// The peers of the web backend: DOM elements in a page, known by the number
// the page gave them.

#include <memory>
#include <string>

#include "classlib/core/Controls.h"
#include "classlib/core/Forms.h"

namespace classlib::web {

// What the message loop hands a peer: the user's input on its element.
class WebPeer {
 public:
  virtual ~WebPeer() = default;
  virtual void Input(int kind) = 0;
  // The page's visible area has changed.
  virtual void ViewChanged() {}
};

// The peer whose element has this number, or null once it is gone.
WebPeer* PeerOfElement(int element);
void RegisterElement(int element, WebPeer* peer);
void UnregisterElement(int element);
// Tells every peer that the page's visible area has changed.
void NotifyViewChanged();

// The CSS font of a control, with the faces that stand in for it on every
// platform that has a browser.
std::string CssFont(const TFont& font, int height);
// A colour as CSS writes it; a system colour as the browser's own.
std::string CssColour(TColor color);

std::unique_ptr<FormPeer> CreateWebForm(TForm& form);
// The number of the form's window element.
int WindowElement(FormPeer& form);

// The peer of the control in the window with this number, or null for a
// class that the page does not show.
std::unique_ptr<ControlPeer> CreateWebPeer(TControl& control, int window);

}  // namespace classlib::web
