/*
 * Stands in for the display behind the core's backend interface and links in as DesktopBackend().
 * The core asks the one shared FakeBackend for a peer per form or control. Peers log creation and
 * focus in its record and work out sizes from its density and text zoom, so a test sets those
 * fields before showing a form.
 */
#include "FakeBackend.h"

#include <cmath>
#include <cstdio>

#include "classlib/core/Forms.h"

using namespace classlib;

namespace fake {

namespace {

// Counts the characters of UTF-8 text.
int Characters(const std::string& text) {
  int count = 0;
  // Bytes of the form 10xxxxxx continue a character and are skipped: "经度" has six bytes and counts
  // as 2.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

template <class Base>
class FakePeer : public Base {
 public:
  FakePeer(TControl& control, FakeBackend& backend) : control_(control), record_(backend.record) {
    record_.created.push_back(control.Name());
  }
  void Update() override {}
  void SetFocus() override { record_.focused.push_back(control_.Name()); }
  void* NativeHandle() const override { return const_cast<TControl*>(&control_); }

 protected:
  TControl& control_;
  // Refers to the backend's own record; Reset() assigns a new value into that same object, so
  // peers made earlier go on logging to the right place.
  Record& record_;
};

class FakeForm final : public FakePeer<FormPeer> {
 public:
  using FakePeer::FakePeer;
  void Show() override { ++record_.shown; }
  int PixelsPerInch() const override {
    return static_cast<TForm&>(control_).TextScaledDensity(Backend().pixels_per_inch,
                                                           Backend().text_zoom);
  }
  double TextZoom() const override { return Backend().text_zoom; }
};

// The peer of each class of control: one that shows nothing of its own,
// for a class that needs nothing more of its peer.
template <class Control>
class FakePeerOf final : public FakePeer<ControlPeer> {
 public:
  FakePeerOf(Control& control, FakeBackend& backend) : FakePeer(control, backend) {}
};

template <>
class FakePeerOf<TLabel> final : public FakePeer<LabelPeer> {
 public:
  FakePeerOf(TLabel& label, FakeBackend& backend) : FakePeer(label, backend) {}
  TSize TextExtent() const override {
    const int density =
        static_cast<int>(std::lround(control_.TextPixelsPerInch() * Backend().text_zoom));
    return {Characters(control_.Caption()) * ScaleToDensity(kCharWidth, density),
            ScaleToDensity(kLineHeight, density)};
  }
};

template <>
class FakePeerOf<TMemo> final : public FakePeer<MemoPeer> {
 public:
  // The line break is copied here, so changing memo_line_break later affects only text boxes
  // created afterwards.
  FakePeerOf(TMemo& control, FakeBackend& backend)
      : FakePeer(control, backend), line_break_(backend.memo_line_break) {}
  std::string Text() const override { return state.text; }
  void SetText(const std::string& text) override { state.text = text; }
  std::string_view LineBreak() const override { return line_break_; }
  void SetAccessibleName(const std::string& name) override { state.accessible_name = name; }

  MemoState state;

 private:
  std::string line_break_;
};

}  // namespace

void FakeBackend::ReportStartFailure(const std::string& line) {
  record.start_failures.push_back(line);
  std::fprintf(stderr, "%s\n", line.c_str());
}

std::unique_ptr<FormPeer> FakeBackend::CreateFormPeer(TForm& form) {
  return std::make_unique<FakeForm>(form, *this);
}

std::unique_ptr<ControlPeer> FakeBackend::CreateControlPeer(TControl& control, FormPeer&) {
  if (control.ClassName() == withheld_class) return nullptr;
  return MakeListedPeer<FakePeerOf>(control, *this);
}

FakeBackend& Backend() {
  static FakeBackend backend;
  return backend;
}

const MemoState& StateOf(const TMemo& memo) {
  // The cast is unchecked: the memo must already have its peer, made by this backend.
  return static_cast<FakePeerOf<TMemo>*>(memo.Peer())->state;
}

}  // namespace fake

Backend& classlib::DesktopBackend() { return fake::Backend(); }
