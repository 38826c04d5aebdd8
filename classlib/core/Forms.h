#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/core/Controls.h"

namespace classlib {

enum TPosition { poDesigned, poScreenCenter };

// A top-level window, built from the layout description that the program
// carries under the form's class name.
//
// A derived form names the fields and handlers that its layout may refer to,
// in its constructor:
//
//   Field("Memo1", Memo1);
//   Event("Button1Click", &TForm1::Button1Click);
//
// and the loader fills the fields and wires the handlers, or stops with a
// LayoutError.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  TPosition Position() const { return position_; }
  // Where the window's outer rectangle, frame included, goes when it first
  // appears, in the screen's pixels: where designed, scaled to the density,
  // or centred on the screen.
  TRect OuterRect() const;

  // The density that the form's window reports (FormPeer::PixelsPerInch()),
  // or the layout's before the window exists.
  int PixelsPerInch() const override;
  int TextPixelsPerInch() const override;

  // What the form's font measures where the toolkit draws its text
  // text_zoom times as large as asked (FormPeer::TextZoom()): the layout's
  // text height, scaled and rounded to a whole pixel.
  int MeasuredTextHeight(double text_zoom) const;
  // The density at which the layout makes room for text that measures
  // MeasuredTextHeight(text_zoom), where the text is asked for at `density`:
  // every place and size grows by the measured height against the layout's.
  int TextScaledDensity(int density, double text_zoom) const;
  // How much larger the window is drawn for the person's text, as its peer
  // reports it now: 1 where the person has changed nothing.
  double TextScale() const;

  // Called by a backend when its window's density has changed, once the
  // window has its new place: every control shows itself again at the new
  // density, and labels that size themselves are measured again.
  void PixelsPerInchChanged();

  // Builds the controls from the layout, then runs OnCreate. The widgets are
  // made when first needed: at the first pause in OnCreate
  // (PrepareDuringPause), or else when the form is shown.
  void Load();
  // The form's layout description: by default the resource named after its
  // class, in capitals.
  virtual std::string_view Layout() const;
  // Builds the controls from the given layout text (without running OnCreate).
  void LoadLayout(std::string_view layout);

  // Shows and activates the window, with the focus on the first control in
  // tab order; creates the widgets first if no pause has.
  void Show();
  // The start's preparation, and what comes next, done while the program
  // pauses anyway (Sleep): the widgets of every form whose OnCreate is
  // running are made, hidden, which starts the toolkit (and loads it, where
  // it is loaded on demand) the first time; then the backend readies its
  // hidden windows for showing and a message box that may follow
  // (Backend::PrepareDuringPause()). Starting the toolkit, making the
  // widgets and loading the fonts of their texts then cost no time of their
  // own: the pause is that much shorter.
  static void PrepareDuringPause();
  // Closing the application's main form ends the application.
  void Close();
  // The window's close box closes the form.
  const TNotifyEvent* TakeInput(const ControlInput& input) override;

  FormPeer* Peer() const { return static_cast<FormPeer*>(TControl::Peer()); }

  const PropertyTable& Properties() const override;
  void CreatePeer(Backend& backend, FormPeer& form) override;

 protected:
  template <class T>
  void Field(const std::string& name, T*& slot) {
    fields_[name] = [&slot](TComponent* component) {
      slot = dynamic_cast<T*>(component);
      return slot != nullptr;
    };
  }

  template <class Form>
  void Event(const std::string& name, void (Form::*handler)(TObject*)) {
    handlers_[name] = [this, handler](TObject* sender) {
      (static_cast<Form*>(this)->*handler)(sender);
    };
  }

 private:
  TNotifyEvent FindHandler(const std::string& name, int line) const;
  // Creates the window's peer and its controls', once.
  void CreatePeers();
  void LoadChild(const LayoutObject& object, const HandlerLookup& handlers);

  TPosition position_ = poDesigned;
  // The height of a line of the form's font, in the layout's pixels, as the
  // layout gives it (TextHeight); 0 where it gives none, and the form then
  // never scales for a person's larger text.
  int text_height_ = 0;
  TNotifyEvent on_create_;
  std::map<std::string, std::function<bool(TComponent*)>> fields_;
  std::map<std::string, TNotifyEvent> handlers_;
};

class TApplication final : public TComponent {
 public:
  TApplication() : TComponent(nullptr) {}
  ~TApplication() override;
  const char* ClassName() const override { return "TApplication"; }

  // Ends the program at once when there is no display, and sets the default
  // title. The desktop toolkit starts later, when first needed, and gets the
  // main icon then.
  void Initialize();

  // The plain message box: modal to the application, no icon, one OK button
  // that Enter and Esc also press, the title as its caption, centred on the
  // screen, the text wrapped at half the screen's width. Returns when the
  // user has dismissed it.
  void ShowMessage(const std::string& text);

  // Creates a form of class T, owned by the application, builds it from its
  // layout and runs its OnCreate handler. The first form created is the main
  // form. A broken layout ends the program with a message naming the line.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    Adopt(reference);
  }

  // Shows the main form and dispatches events until Terminate; then destroys
  // the forms.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  TForm* MainForm() const { return main_form_; }

  // What the person did to the control (Input.h): queued, and run with
  // whatever was queued before it, unless a handler runs now, which then
  // runs them once it returns. Backends call it from their message loop; it
  // is the only way their input reaches a handler.
  static void ReportInput(TControl& control, const ControlInput& input);
  // Forgets the control's input that is still queued: it is going away.
  static void ForgetInput(const TControl& control);

 private:
  friend class TControl;  // Click()
  friend class TForm;     // OnCreate

  // Runs a handler, if there is one, with its sender: every handler runs
  // through here.
  static void RunHandler(const TNotifyEvent& handler, TObject* sender);
  void Adopt(TForm* form);

  std::string title_;
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
};

extern TApplication* const Application;

// The classes that a layout may create inside a form, by name: the layout
// reader knows these and no others.
std::vector<std::string_view> LayoutClasses();

// The layout properties of a form ("TForm"), and of each class a layout may
// hold, by class name: what the reader, the fuzzers' dictionary and the
// documentation all read.
std::vector<std::pair<std::string_view, const PropertyTable*>> LayoutPropertyTables();

// The title an application has when it sets none: the program file's name
// without its folder, cut off at its first '.', with every character after the
// first in lower case.
std::string DefaultApplicationTitle(std::string_view program_path);

}  // namespace classlib
