// The backend that the program links: it loads the Qt backend's module when
// the toolkit starts, and passes every call on to it from then on.
//
// Loading the toolkit's libraries (some forty of them, with their relocations)
// takes about as long as starting the toolkit itself. Linked into the program,
// they would be loaded before main, ahead of the creation handler's pause;
// loaded here, they are loaded inside it. Until then the loader answers what
// the core may ask before the toolkit starts (Backend.h), without the toolkit.

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "classlib/core/Backend.h"
#include "classlib/qt/QtDisplay.h"
#include "classlib/qt/QtModule.h"

namespace classlib::qt {

namespace {

class QtLoader final : public Backend {
 public:
  // The connection that the toolkit opens later is tried once here, which
  // costs a millisecond or two; the module is given the choice it made.
  void CheckDisplay() override {
    platform_ = ChooseDisplayPlatform();
    display_checked_ = true;
  }

  void Start() override {
    if (toolkit_) return;
    if (!display_checked_) CheckDisplay();
    toolkit_ = Load();
    toolkit_->Start();
  }

  void ReportStartFailure(const std::string& line) override {
    if (toolkit_) return toolkit_->ReportStartFailure(line);
    const std::string text = line + "\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, text.data(), text.size());
  }

  std::string ModuleFileName() const override { return ProgramFile(); }

  void SetApplicationIcon(std::string_view icon_file) override {
    Toolkit().SetApplicationIcon(icon_file);
  }
  TRect ScreenRect() const override { return Toolkit().ScreenRect(); }

  std::unique_ptr<FormPeer> CreateFormPeer(TForm& form) override {
    return Toolkit().CreateFormPeer(form);
  }
  std::unique_ptr<ControlPeer> CreateControlPeer(TControl& control, FormPeer& form) override {
    return Toolkit().CreateControlPeer(control, form);
  }

  void RunMessageLoop() override { Toolkit().RunMessageLoop(); }
  void QuitMessageLoop() override {
    if (toolkit_) toolkit_->QuitMessageLoop();
  }
  void ShowMessageBox(const MessageBoxRequest& request) override {
    Toolkit().ShowMessageBox(request);
  }

  void PrepareDuringPause() override {
    if (toolkit_) toolkit_->PrepareDuringPause();
  }
  void Sleep(unsigned milliseconds) override {
    if (toolkit_) return toolkit_->Sleep(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  std::uint64_t Milliseconds() const override { return SteadyMilliseconds(); }

  bool OpenAddress(void* owner, const std::string& address, int show_command) override {
    return Toolkit().OpenAddress(owner, address, show_command);
  }

 private:
  // The core starts the toolkit (StartedBackend()) before it asks for any of
  // these.
  Backend& Toolkit() const { return *toolkit_; }

  // The module stands where the program is installed from, or, in a build
  // folder, beside the program.
  Backend* Load() const {
    const std::filesystem::path folder = std::filesystem::path(ModuleFileName()).parent_path();
    for (const std::filesystem::path& path :
         {folder / CLASSLIB_QT_MODULE_FOLDER / CLASSLIB_QT_MODULE, folder / CLASSLIB_QT_MODULE}) {
      std::error_code missing;
      if (!std::filesystem::exists(path, missing)) continue;
      // Every symbol now: a module that cannot work says so here, at once.
      if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (auto* entry =
                reinterpret_cast<decltype(&classlib_qt_backend)>(dlsym(module, kModuleEntry)))
          return entry(platform_.c_str());
        FailStart("the desktop toolkit cannot start: " + path.string() + " is not its module.");
      }
      FailStart(std::string("the desktop toolkit cannot start: ") + dlerror());
    }
    FailStart("the desktop toolkit cannot start: its module " + std::string(CLASSLIB_QT_MODULE) +
              " is not installed beside the program, nor in " +
              (folder / CLASSLIB_QT_MODULE_FOLDER).lexically_normal().string() + ".");
  }

  std::string platform_;
  bool display_checked_ = false;
  Backend* toolkit_ = nullptr;
};

}  // namespace

}  // namespace classlib::qt

namespace classlib {

// Never destroyed, as the toolkit's backend is not.
Backend& DesktopBackend() {
  static Backend* const backend = new qt::QtLoader;
  return *backend;
}

}  // namespace classlib
