/*
 * Hands the pause to the standard library's sleep for this thread.
 */
#include "classlib/core/Kernel.h"

#include <chrono>
#include <thread>

namespace classlib {

void Sleep(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace classlib
