#pragma once

// A backend without a display, for unit tests of the core: it records what
// the core asks of it, and its peers keep what the core tells them.

#include <string>
#include <vector>

#include "classlib/core/Backend.h"

namespace classlib {
class TMemo;
}

namespace fake {

struct OpenedAddress {
  void* owner;
  std::string address;
  int show_command;
};

// Everything the core asked for since the last Reset().
struct Record {
  std::vector<std::string> created;  // "Form1", then the controls, in creation order
  std::vector<std::string> focused;  // controls given the focus
  std::vector<classlib::MessageBoxRequest> message_boxes;
  std::vector<unsigned> sleeps;
  std::vector<OpenedAddress> opened;
  std::vector<std::string> start_failures;
  int shown = 0;
  int quits = 0;
};

class FakeBackend final : public classlib::Backend {
 public:
  Record record;
  classlib::TRect screen{0, 0, 1024, 768};
  // The density that every fake window reports.
  int pixels_per_inch = classlib::kDesignPixelsPerInch;
  // How much larger than asked every fake window draws its text, as a
  // browser with a minimum font size does; the window then reports the
  // density that makes room for it.
  double text_zoom = 1;
  // How the fake text box separates lines, as a toolkit's editor would.
  std::string memo_line_break = "\n";
  bool open_succeeds = true;
  // A class of control that the fake shows no peer for, as a backend that
  // lacks the kind.
  std::string withheld_class;

  void Reset() { record = Record(); }

  // The toolkit starts once in a process, so this is kept apart from the
  // record: how often it started, and how many peers there were by then.
  int starts = 0;
  std::size_t created_before_start = 0;

  void Start() override {
    ++starts;
    created_before_start = record.created.size();
  }
  void ReportStartFailure(const std::string& line) override;
  std::string ModuleFileName() const override { return "/opt/velkaro/bin/velkaro"; }
  void SetApplicationIcon(std::string_view) override {}
  classlib::TRect ScreenRect() const override { return screen; }
  std::unique_ptr<classlib::FormPeer> CreateFormPeer(classlib::TForm& form) override;
  std::unique_ptr<classlib::ControlPeer> CreateControlPeer(classlib::TControl& control,
                                                           classlib::FormPeer& form) override;
  void RunMessageLoop() override {}
  void QuitMessageLoop() override { ++record.quits; }
  void ShowMessageBox(const classlib::MessageBoxRequest& request) override {
    record.message_boxes.push_back(request);
  }
  void Sleep(unsigned milliseconds) override { record.sleeps.push_back(milliseconds); }
  // Stands still: whatever the core does in a pause takes no time.
  std::uint64_t Milliseconds() const override { return 0; }
  bool OpenAddress(void* owner, const std::string& address, int show_command) override {
    record.opened.push_back({owner, address, show_command});
    return open_succeeds;
  }
};

FakeBackend& Backend();

// What a fake text box holds, in its own line breaks, and is announced as.
struct MemoState {
  std::string text;
  std::string accessible_name;
};
const MemoState& StateOf(const classlib::TMemo& memo);

// At 96 pixels per inch, every character measures 6 pixels wide, a line 13
// high; at other densities, both scaled.
inline constexpr int kCharWidth = 6;
inline constexpr int kLineHeight = 13;

}  // namespace fake
