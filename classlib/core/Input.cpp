#include "classlib/core/Input.h"

#include <algorithm>
#include <vector>

#include "classlib/core/Forms.h"

namespace classlib {

namespace {

struct Pending {
  TControl* control;
  ControlInput input;
};

struct InputQueue {
  std::vector<Pending> pending;
  bool running = false;
};

// Lives as long as the process: controls forget their input as they go, the
// last of them when the application does.
InputQueue& Queue() {
  static InputQueue* const queue = new InputQueue;
  return *queue;
}

// Clears the running mark however a handler ends, so that the input after
// it still runs.
class RunningMark {
 public:
  explicit RunningMark(bool& running) : running_(running) { running_ = true; }
  ~RunningMark() { running_ = false; }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  bool& running_;
};

}  // namespace

void TApplication::ReportInput(TControl& control, const ControlInput& input) {
  InputQueue& queue = Queue();
  queue.pending.push_back({&control, input});
  if (queue.running) return;
  const RunningMark mark(queue.running);
  while (!queue.pending.empty()) {
    const Pending next = queue.pending.front();
    queue.pending.erase(queue.pending.begin());
    if (const TNotifyEvent* handler = next.control->TakeInput(next.input))
      RunHandler(*handler, next.control);
  }
}

void TApplication::ForgetInput(const TControl& control) {
  std::vector<Pending>& pending = Queue().pending;
  pending.erase(std::remove_if(pending.begin(), pending.end(),
                               [&](const Pending& input) { return input.control == &control; }),
                pending.end());
}

void TApplication::RunHandler(const TNotifyEvent& handler, TObject* sender) {
  if (handler) handler.function_(sender);
}

}  // namespace classlib
