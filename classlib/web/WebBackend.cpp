// The class library in a web browser: the program is compiled to WebAssembly
// with emscripten, and its windows are DOM elements of the page.
//
// The program keeps its own message loop. Where a desktop program blocks
// (waiting for input, a pause, a modal message box), this one awaits a
// promise through ASYNCIFY, so that the browser runs meanwhile; JavaScript
// only queues what the user does, and never calls into the program.

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classlib/core/Backend.h"
#include "classlib/web/WebDom.h"
#include "classlib/web/WebPeers.h"

namespace classlib::web {

namespace {

class WebBackend final : public Backend {
 public:
  void Start() override { web_start(kWebClick, kWebCloseBox, kWebViewChanged); }

  // The browser's console is where a page's developer looks for the
  // detail; the person using the page is told on the page.
  void ReportStartFailure(const std::string& line) override {
    std::fprintf(stderr, "%s\n", line.c_str());
    web_report_start_failure();
  }

  // The program file is the WebAssembly module, by its path on the server.
  std::string ModuleFileName() const override {
    char* address = web_script_address();
    std::string path(address);
    std::free(address);
    return path;
  }

  // The page names the same icon from the start: the program's own copy,
  // made into a blob for the page and the window's title bar, can wait for
  // the first window, which is made inside the creation handler's pause
  // rather than before the handler (2 to 3 ms).
  void SetApplicationIcon(std::string_view icon_file) override { icon_ = icon_file; }

  // The page is the screen, and what the person sees of it the screen's
  // area, in CSS pixels: a message box opens in its middle.
  TRect ScreenRect() const override {
    int rect[4] = {0, 0, 0, 0};
    web_visible_area(rect);
    return {rect[0], rect[1], rect[2], rect[3]};
  }

  std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override {
    if (!icon_.empty()) web_set_icon(icon_.data(), static_cast<int>(icon_.size()));
    icon_ = {};
    return CreateWebForm(form);
  }

  std::unique_ptr<ControlPeer> CreateControlPeer(TControl& control, FormPeer& form) override {
    return CreateWebPeer(control, ElementOf(form));
  }

  // The page's thread is the program's only for a moment at a time: once it
  // has run 10 ms since the browser last had it, the browser takes a turn,
  // in which it paints and queues input. A window is made in pieces of one
  // peer each, so that even a slow phone meets no task of 50 ms.
  void HandBack() override {
    if (emscripten_get_now() - resumed_ < kTurnMilliseconds) return;
    web_hand_back();
    Resumed();
  }

  void RunMessageLoop() override {
    quit_ = false;
    while (!quit_) {
      int kind = 0;
      int data = 0;
      const int element = web_next_input(&kind, &data);
      Resumed();
      ControlInput input;
      if (kind == kWebViewChanged)
        NotifyViewChanged();
      else if (WebPeer* peer = PeerOfElement(element); peer && peer->TakeInput(kind, data, input))
        TApplication::ReportInput(peer->Control(), input);
    }
  }

  void QuitMessageLoop() override { quit_ = true; }

  // The box is placed by the core's rule once the page has laid it out, and
  // again whenever the visible area changes while it is open; the windows
  // behind it then fit the new area too, as they would after it.
  void ShowMessageBox(const MessageBoxRequest& request) override {
    web_open_box(request.caption.c_str(), request.text.c_str(), request.wrap_width, request.scale);
    PlaceBox();
    while (web_wait_box() != 0) {
      Resumed();
      NotifyViewChanged();
      PlaceBox();
    }
    Resumed();
  }

  // A window made before the pause is laid out once, still out of sight.
  void PrepareDuringPause() override {
    HandBack();
    web_lay_out_hidden();
  }

  // The page goes on painting meanwhile; the input that comes in waits in
  // the queue, as it would for a desktop program.
  void Sleep(unsigned milliseconds) override {
    emscripten_sleep(milliseconds);
    Resumed();
  }

  std::uint64_t Milliseconds() const override {
    return static_cast<std::uint64_t>(emscripten_get_now());
  }

  // From the handler of the person's click, within the user activation
  // that the click gave the page, which a pop-up needs.
  bool OpenAddress(void*, const std::string& address, int) override {
    return web_open_address(address.c_str()) != 0;
  }

 private:
  static constexpr double kTurnMilliseconds = 10;

  // The program has the thread again, after the browser's turn.
  void Resumed() { resumed_ = emscripten_get_now(); }

  void PlaceBox() const {
    int size[2] = {0, 0};
    web_box_size(size);
    const TRect place = CentredIn(ScreenRect(), {size[0], size[1]});
    web_place_box(place.left, place.top);
  }

  // Built into the program, so the view stays valid.
  std::string_view icon_;
  bool quit_ = false;
  // When the program last took the thread back from the browser; first, when
  // it started.
  double resumed_ = emscripten_get_now();
};

}  // namespace

}  // namespace classlib::web

namespace classlib {

// Lives as long as the page.
Backend& DesktopBackend() {
  static Backend* const backend = new web::WebBackend;
  return *backend;
}

}  // namespace classlib
