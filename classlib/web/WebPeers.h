#pragma once

// The peers of the web backend: DOM elements in a page, known by the number
// the page gave them.

#include <memory>
#include <string>

#include "classlib/core/Controls.h"
#include "classlib/core/Forms.h"

namespace classlib::web {

// What the message loop asks of a peer. A control's or a window's handle is
// no element number: the page finds a peer's element through the peer.
class WebPeer {
 public:
  virtual ~WebPeer() = default;
  // The control that the peer shows, and the number of its element.
  virtual TControl& Control() const = 0;
  virtual int Element() const = 0;
  // What the page's input on the element (a WebInputKind, and what it
  // carries) is, for the core; false where it is nothing that the core
  // hears of.
  virtual bool TakeInput(int kind, int data, ControlInput& input) = 0;
  // The page's visible area has changed.
  virtual void ViewChanged() {}
};

// The element of a control or window that the page shows.
int ElementOf(const ControlPeer& peer);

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

// The peer of the control in the window with this number, or null for a
// class that the page does not show.
std::unique_ptr<ControlPeer> CreateWebPeer(TControl& control, int window);

}  // namespace classlib::web
