#pragma once

#include <QEvent>

// On X11 a window manager frames a window only after it has been mapped, and
// announces the frame's size in the window's _NET_FRAME_EXTENTS property. Qt
// reads that property when asked but sends no event when it changes, so a
// window that places itself by its outer rectangle would miss the frame.

namespace classlib::qt {

// Posted to a top-level widget after a window manager has changed its frame;
// by the time it arrives, QWindow::frameMargins() gives the new frame.
QEvent::Type FrameExtentsChangedEvent();

// Starts posting that event. Call once, after the application object exists;
// on other platforms than X11 it does nothing.
void WatchFrameExtents();

}  // namespace classlib::qt
