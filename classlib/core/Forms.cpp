#include "classlib/core/Forms.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "classlib/core/Backend.h"
#include "classlib/core/Resources.h"

namespace classlib {

namespace {

// A class that a layout may create inside a form: its name, what creates an
// object of it, and its properties.
struct LayoutClass {
  std::string_view name;
  TComponent* (*create)(TComponent* owner);
  const PropertyTable* properties;
};

template <class T>
LayoutClass Describe() {
  const std::unique_ptr<TComponent> sample(new T(nullptr));
  return {sample->ClassName(), [](TComponent* owner) -> TComponent* { return new T(owner); },
          &sample->Properties()};
}

template <class... Classes>
std::vector<LayoutClass> Describe(ClassList<Classes...>) {
  return {Describe<Classes>()...};
}

// Every control the library lists, and the manifest.
const std::vector<LayoutClass>& LayoutClassTable() {
  static const std::vector<LayoutClass> table = [] {
    std::vector<LayoutClass> classes = Describe(ControlClasses{});
    classes.push_back(Describe<TXPManifest>());
    return classes;
  }();
  return table;
}

TComponent* CreateComponent(const std::string& class_name, TComponent* owner) {
  for (const LayoutClass& entry : LayoutClassTable())
    if (entry.name == class_name) return entry.create(owner);
  return nullptr;
}

// The forms whose OnCreate is running, innermost last.
std::vector<TForm*> forms_being_created;

std::string UpperCase(std::string text) {
  // toupper is defined only for unsigned char values and EOF, so a negative char has to be
  // converted first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<std::string_view> LayoutClasses() {
  std::vector<std::string_view> names;
  for (const LayoutClass& entry : LayoutClassTable()) names.push_back(entry.name);
  return names;
}

std::vector<std::pair<std::string_view, const PropertyTable*>> LayoutPropertyTables() {
  // A program's forms are classes of its own: their properties are TForm's.
  struct AnyForm final : TForm {
    AnyForm() : TForm(nullptr) {}
    const char* ClassName() const override { return "TForm"; }
  };
  std::vector<std::pair<std::string_view, const PropertyTable*>> tables = {
      {"TForm", &AnyForm().Properties()}};
  for (const LayoutClass& entry : LayoutClassTable())
    tables.emplace_back(entry.name, entry.properties);
  return tables;
}

// Never destroyed: Run() destroys the forms when the program ends normally,
// and when the toolkit ends the process itself (its display is gone), no form
// may be destroyed after the toolkit's own globals.
TApplication* const Application = new TApplication;

TForm::TForm(TComponent* owner) : TWinControl(owner) {}

// The controls go first, while the window that holds their widgets still exists.
TForm::~TForm() { DestroyComponents(); }

std::string_view TForm::Layout() const { return FindResource(UpperCase(ClassName())); }

void TForm::Load() {
  const std::string_view layout = Layout();
  if (layout.empty())
    throw std::runtime_error("the program carries no layout for " + std::string(ClassName()));
  LoadLayout(layout);
  if (!on_create_) return;
  forms_being_created.push_back(this);
  struct Created {
    ~Created() { forms_being_created.pop_back(); }
  } created;
  TApplication::RunHandler(on_create_, this);
}

void TForm::PrepareDuringPause() {
  for (TForm* form : forms_being_created) form->CreatePeers();
  DesktopBackend().PrepareDuringPause();
}

void TForm::LoadLayout(std::string_view layout) {
  const LayoutObject root = ParseLayout(layout);
  if (root.class_name != ClassName())
    throw LayoutError(root.line,
                      "the layout describes a " + root.class_name + ", not a " + ClassName());
  SetName(root.name);
  const HandlerLookup handlers = [this](const std::string& name, int line) {
    return FindHandler(name, line);
  };
  for (const LayoutProperty& property : root.properties) ApplyProperty(property, handlers);
  for (const LayoutObject& child : root.children) LoadChild(child, handlers);

  // The counterpart of the field check in LoadChild: there each object needs a field, here each
  // field needs an object. Without it a registered pointer could stay unset until a handler used
  // it.
  for (const auto& [name, bind] : fields_) {
    bool found = false;
    for (TComponent* component : Components()) found = found || component->Name() == name;
    if (!found)
      throw LayoutError(root.line, std::string(ClassName()) + " needs " + name +
                                       ", which the layout does not describe");
  }
}

void TForm::LoadChild(const LayoutObject& object, const HandlerLookup& handlers) {
  for (TComponent* component : Components())
    if (component->Name() == object.name)
      throw LayoutError(object.line, "a second object named " + object.name);
  // Looked up before the component is created, so an object without a field leaves nothing behind.
  const auto field = fields_.find(object.name);
  if (field == fields_.end())
    throw LayoutError(object.line, std::string(ClassName()) + " has no field named " + object.name);
  TComponent* component = CreateComponent(object.class_name, this);
  if (!component) throw LayoutError(object.line, "unknown class " + object.class_name);
  component->SetName(object.name);
  // The call stores the pointer in the derived form's field and returns false when the component
  // is not of the field's type.
  if (!field->second(component))
    throw LayoutError(object.line,
                      object.name + " is not a " + object.class_name + " in " + ClassName());
  if (auto* control = dynamic_cast<TControl*>(component)) control->SetParent(this);
  for (const LayoutProperty& property : object.properties)
    component->ApplyProperty(property, handlers);
  if (!object.children.empty())
    throw LayoutError(object.children.front().line, object.name + " cannot hold other objects");
}

TNotifyEvent TForm::FindHandler(const std::string& name, int line) const {
  const auto handler = handlers_.find(name);
  if (handler == handlers_.end())
    throw LayoutError(line, std::string(ClassName()) + " has no handler named " + name);
  return handler->second;
}

TRect TForm::OuterRect() const {
  // The edges are scaled, not the size: at 120 pixels per inch, a left of 1 and a width of 101
  // give edges 1 and 128, so a width of 127. Centring keeps that size and drops the designed
  // place: on a screen 1920 wide that begins at 0, left becomes 896.
  const TRect scaled = ScaleToDensity(BoundsRect(), PixelsPerInch());
  if (position_ == poScreenCenter)
    return CentredIn(StartedBackend().ScreenRect(), {scaled.width, scaled.height});
  return scaled;
}

int TForm::PixelsPerInch() const { return Peer() ? Peer()->PixelsPerInch() : kDesignPixelsPerInch; }

// The density the window's places and sizes are shown at, less what they grew
// by for the person's larger text: the toolkit enlarges the text itself.
int TForm::TextPixelsPerInch() const {
  if (!Peer() || text_height_ <= 0) return PixelsPerInch();
  return MulDivRounded(PixelsPerInch(), text_height_, MeasuredTextHeight(Peer()->TextZoom()));
}

int TForm::MeasuredTextHeight(double text_zoom) const {
  return std::max(1, static_cast<int>(std::lround(text_height_ * text_zoom)));
}

int TForm::TextScaledDensity(int density, double text_zoom) const {
  if (text_height_ <= 0) return density;
  return MulDivRounded(density, MeasuredTextHeight(text_zoom), text_height_);
}

double TForm::TextScale() const {
  if (!Peer()) return 1;
  return static_cast<double>(TextScaledDensity(kDesignPixelsPerInch, Peer()->TextZoom())) /
         kDesignPixelsPerInch;
}

// The controls first: the form's own update reads the extent they span.
void TForm::PixelsPerInchChanged() {
  for (TControl* control : Controls()) control->Changed();
  Changed();
}

void TForm::CreatePeers() {
  if (Peer()) return;
  Backend& backend = StartedBackend();
  backend.HandBack();
  AttachPeer(backend.CreateFormPeer(*this));
  for (TControl* control : CreationOrder()) {
    backend.HandBack();
    control->CreatePeer(backend, *Peer());
  }
  // The window's size and scroll extent depend on the controls' sizes.
  Changed();
}

void TForm::Show() {
  CreatePeers();
  Peer()->Show();
  const std::vector<TWinControl*> tab_list = TabList();
  if (!tab_list.empty()) tab_list.front()->Peer()->SetFocus();
}

void TForm::Close() {
  if (Application->MainForm() == this) Application->Terminate();
}

const TNotifyEvent* TForm::TakeInput(const ControlInput& input) {
  if (input.kind == ControlInput::Kind::Close) Close();
  return nullptr;
}

// The layout reader makes forms only at the top of a layout.
void TForm::CreatePeer(Backend&, FormPeer&) {
  throw std::logic_error("a form cannot be placed inside another form");
}

const PropertyTable& TForm::Properties() const {
  using T = TForm;
  static const PropertyTable table{
      &TWinControl::Properties(),
      {
          Property<T>("Position", PropertyType::Name,
                      [](T& form, const LayoutProperty& p) {
                        const std::string& value = IdentifierValue(p);
                        if (value == "poDesigned")
                          form.position_ = poDesigned;
                        else if (value == "poScreenCenter")
                          form.position_ = poScreenCenter;
                        else
                          ThrowUnknownValue(p);
                      }),
          Property<T>("PixelsPerInch", PropertyType::Number,
                      [](T&, const LayoutProperty& p) {
                        if (IntegerValue(p) != kDesignPixelsPerInch)
                          throw LayoutError(p.line, "PixelsPerInch must be " +
                                                        std::to_string(kDesignPixelsPerInch));
                      }),
          Property<T>("TextHeight", PropertyType::Number,
                      [](T& form, const LayoutProperty& p) {
                        form.text_height_ = IntegerValue(p);
                        if (form.text_height_ <= 0)
                          throw LayoutError(p.line, "TextHeight must be positive");
                      }),
          Property<T>("OnCreate", PropertyType::Handler,
                      [](T& form, const LayoutProperty& p, const HandlerLookup& handlers) {
                        form.on_create_ = handlers(IdentifierValue(p), p.line);
                      }),
      }};
  return table;
}

TApplication::~TApplication() { DestroyComponents(); }

// Only what must come first: the toolkit itself starts when it is first
// needed, which for a form whose OnCreate pauses is inside that pause.
void TApplication::Initialize() {
  Backend& backend = DesktopBackend();
  backend.CheckDisplay();
  // A title set before this call is kept.
  if (title_.empty()) title_ = DefaultApplicationTitle(backend.ModuleFileName());
}

Backend& StartedBackend() {
  // The lambda runs at the first call only, so the toolkit starts once and gets its icon after
  // that; later calls just return the same backend.
  static Backend& backend = []() -> Backend& {
    Backend& desktop = DesktopBackend();
    desktop.Start();
    desktop.SetApplicationIcon(FindResource("MAINICON"));
    return desktop;
  }();
  return backend;
}

void TApplication::ShowMessage(const std::string& text) {
  Backend& backend = StartedBackend();
  backend.ShowMessageBox(
      {title_, text, backend.ScreenRect().width / 2, main_form_ ? main_form_->TextScale() : 1});
}

void TApplication::Adopt(TForm* form) {
  // Set before Load, so that a Close in the main form's own OnCreate recognises it and terminates;
  // Run then shows nothing.
  if (!main_form_) main_form_ = form;
  try {
    form->Load();
  } catch (const std::exception& error) {
    // Load also runs OnCreate, so an exception that escapes the handler is reported here just like
    // a layout error.
    FailStart(std::string("cannot build the window ") + form->ClassName() + ": " + error.what());
  }
}

void TApplication::Run() {
  if (main_form_ && !terminated_) {
    main_form_->Show();
    // Tested again because a Terminate during Show comes before there is a loop to quit.
    if (!terminated_) StartedBackend().RunMessageLoop();
  }
  // Cleared first, so MainForm() does not point to a form that is being destroyed.
  main_form_ = nullptr;
  DestroyComponents();
}

void TApplication::Terminate() {
  // The flag covers a call made before the loop runs, and Run checks it. The backend is asked
  // directly, not through StartedBackend, so terminating does not start the toolkit.
  terminated_ = true;
  DesktopBackend().QuitMessageLoop();
}

namespace {

// Called while the toolkit is half started or half gone, so the process ends
// without running anyone's destructors.
[[noreturn]] void ReportAndExit(const std::string& what) {
  Backend& backend = DesktopBackend();
  const std::string path = backend.ModuleFileName();
  // Without a folder the search gives npos, and adding 1 wraps it to 0, which keeps the whole
  // path.
  const std::string program = path.substr(path.find_last_of("/\\") + 1);
  backend.ReportStartFailure(program.empty() ? what : program + ": " + what);
  // _Exit need not flush the C streams, so buffered output could be lost without this.
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

void FailStart(const std::string& what) { ReportAndExit(what); }

void DisplayLost() { ReportAndExit("the connection to the display was lost."); }

std::string DefaultApplicationTitle(std::string_view program_path) {
  const auto folder_end = program_path.find_last_of("/\\");
  std::string_view name =
      folder_end == std::string_view::npos ? program_path : program_path.substr(folder_end + 1);
  // A file named MyTool.v2.exe leaves MyTool here and Mytool at the end. Without a '.' the name
  // stays whole; one that begins with '.' gives an empty title.
  name = name.substr(0, name.find('.'));
  std::string title(name);
  // The first character stays as it is, whatever its length in UTF-8 bytes.
  std::size_t rest = 1;
  while (rest < title.size() && (static_cast<unsigned char>(title[rest]) & 0xC0) == 0x80) ++rest;
  // After a two-byte first character rest is 2. For an empty title it is 1, already past the end,
  // so nothing is touched.
  for (std::size_t i = rest; i < title.size(); ++i)
    title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
  return title;
}

}  // namespace classlib
