/*
 * Answers the area button by comparing the text box with a snapshot, and opens the site from two
 * labels. The constructor registers fields and handlers by name, so it has to run before a layout
 * is loaded. Loading fills the pointers and leads to FormCreate, which stores InitialText;
 * Button1Click later compares against it.
 */
#include "Unit1.h"

#include "classlib/core/Dialogs.h"
#include "classlib/core/Kernel.h"
#include "classlib/core/ShellApi.h"

using namespace classlib;

TForm1* Form1 = nullptr;
std::string InitialText;

namespace {
// Both the window and every answer of the area button wait this long, as the
// measuring device does before it reports.
constexpr unsigned kPauseMilliseconds = 200;
}  // namespace

const char* AreaCheckMessage(const std::string& current_text, const std::string& initial_text) {
  // Both results are constants of static lifetime, so the caller may keep the pointer and must not
  // free it.
  return current_text == initial_text ? AreaResultMessage : AreaRejectedMessage;
}

std::string DisplayAddress() { return std::string(HomePageHost) + "/GPS"; }

std::string LinkAddress() { return std::string(HomePageHost) + "/GPS/"; }

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
  Field("Button2", Button2);
  Field("Label6", Label6);
  Field("Label1", Label1);
  Field("Label2", Label2);
  Field("XPManifest1", XPManifest1);
  Field("Memo1", Memo1);
  Field("Button1", Button1);
  Field("Label3", Label3);
  Field("Label4", Label4);
  Field("Label5", Label5);
  Field("Label7", Label7);

  Event("FormCreate", &TForm1::FormCreate);
  Event("Button1Click", &TForm1::Button1Click);
  Event("Button2Click", &TForm1::Button2Click);
  Event("Label1Click", &TForm1::Label1Click);
  Event("Label6Click", &TForm1::Label6Click);
}

void TForm1::FormCreate(TObject*) {
  // Taken before the user can edit: a later copy would make an edited list the accepted one.
  InitialText = Memo1->Text();

  Label1->SetTransparent(true);
  Label1->SetCaption(DisplayAddress());
  Label1->Font()->SetColor(clBlue);
  Label1->Font()->SetSize(10);
  Label1->Font()->SetStyle(fsUnderline);
  Label1->SetCursor(crDefault);

  Label6->SetTransparent(true);
  Label6->Font()->SetColor(clBlue);
  Label6->Font()->SetSize(8);
  Label6->SetCursor(crDefault);

  Sleep(kPauseMilliseconds);
}

void TForm1::Button1Click(TObject*) {
  Sleep(kPauseMilliseconds);
  ShowMessage(AreaCheckMessage(Memo1->Text(), InitialText));
}

void TForm1::Button2Click(TObject*) { Application->Terminate(); }

void TForm1::Label1Click(TObject*) { OpenHomePage(); }

void TForm1::Label6Click(TObject*) { OpenHomePage(); }

// Whether the browser opened is not examined: a failure is silent and the
// window carries on.
void TForm1::OpenHomePage() {
  // The temporary string lives until the call returns, so its pointer is valid just that long. The
  // address carries no scheme here; the class library adds it.
  ShellExecuteA(Handle(), "open", LinkAddress().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
