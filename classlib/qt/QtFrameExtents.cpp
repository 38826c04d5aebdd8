/*
 * Turns X11 property notifications about a window's frame into a Qt event for the widget
 * concerned. WatchFrameExtents looks up the property's atom and installs a filter on the
 * application; the filter compares each native event with that atom and posts
 * FrameExtentsChangedEvent() on a match.
 */
#include "classlib/qt/QtFrameExtents.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace classlib::qt {

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  // The 0 has the server create the atom if nobody has yet, so a window manager that starts later
  // uses the same one. Waiting for the reply costs a round trip.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

class FrameExtentsWatcher final : public QAbstractNativeEventFilter {
 public:
  explicit FrameExtentsWatcher(xcb_atom_t frame_extents) : frame_extents_(frame_extents) {}

  // Qt handles the event after this returns, which marks its own idea of the
  // frame as stale; the posted event is delivered after that.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client; without the mask, 0x9c would not be
    // recognised as 0x1c, a property change.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->atom != frame_extents_) return false;
    // Native windows that belong to no widget give null here. The posted event must come from the
    // heap, as Qt's queue deletes it.
    if (QWidget* window = QWidget::find(notify->window))
      QCoreApplication::postEvent(window, new QEvent(FrameExtentsChangedEvent()));
    return false;
  }

 private:
  xcb_atom_t frame_extents_;
};

}  // namespace

QEvent::Type FrameExtentsChangedEvent() {
  // Registered once, on the first call, so the sender and the receiving widgets compare the same
  // number.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void WatchFrameExtents() {
  // Other platforms, offscreen among them, may offer an X11 interface too.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return;
  const xcb_atom_t frame_extents = InternAtom(x11->connection(), "_NET_FRAME_EXTENTS");
  if (frame_extents == XCB_ATOM_NONE) return;
  // Qt does not take ownership of the filter, so it is static and outlives this call.
  static FrameExtentsWatcher watcher(frame_extents);
  qApp->installNativeEventFilter(&watcher);
}

}  // namespace classlib::qt
