#pragma once

namespace classlib {

// Blocks the calling thread for the given time; on the GUI thread the windows
// neither repaint nor answer meanwhile.
void Sleep(unsigned milliseconds);

}  // namespace classlib
