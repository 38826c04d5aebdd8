// Shows one form on the Windows backend alone and checks, with GetPixel, that
// the colours its layout gives are the colours on screen: a label's own
// background, a transparent label over the form, the text box's text, and the
// form's background as it changes while the window is shown; that the window
// takes the place Windows suggests when its density changes, and shows its
// controls and fonts again at the new one; and that the window scrolls over
// its controls once it is smaller than they are.
//
//   backend_probe
//   backend_probe message    (shows a long text in a message box, for the
//                             driver's message_wrap case, and ends when it
//                             is dismissed)
//   backend_probe kinds      (shows one control of each class that a layout
//                             may hold, and clicks those that take clicks,
//                             for the driver's control_kinds case)
//
// Exit status 0 when every check held. The driver's backend_colours case runs
// it under Wine.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "classlib/core/Forms.h"
#include "classlib/core/Resources.h"
#include "tests/common/EveryKindForm.h"

// The probe carries no resources: its one form brings its layout along.
std::string_view classlib::FindResource(std::string_view) { return {}; }

// After the class library's headers: <windows.h> defines some of their names
// (MessageBox, FindResource) as macros, and an HWND of its own.
#include "classlib/win32/Win32Api.h"

using classlib::Application;
using classlib::clBtnFace;
using classlib::TColor;
using classlib::TComponent;
using classlib::TControl;
using classlib::TForm;
using classlib::TLabel;
using classlib::TMemo;

namespace {

// Colours as a layout gives them, 0x00BBGGRR: the form red, the label green,
// the text box's text clBlue. No control covers the form's bottom right corner.
constexpr char kLayout[] = R"(
object ProbeForm: TProbeForm
  Left = 80
  Top = 60
  Width = 320
  Height = 240
  Caption = 'Backend probe'
  Color = 255
  object Label1: TLabel
    Left = 16
    Top = 16
    Width = 80
    Height = 24
    AutoSize = False
    Color = 65280
    Caption = 'x'
  end
  object Label2: TLabel
    Left = 112
    Top = 16
    Width = 80
    Height = 24
    AutoSize = False
    Transparent = True
    Caption = 'y'
  end
  object Memo1: TMemo
    Left = 16
    Top = 56
    Width = 200
    Height = 80
    Font.Color = clBlue
    Font.Height = -32
    Font.Style = [fsBold]
    Lines.Strings = ('WWW')
  end
  object Label3: TLabel
    Left = 224
    Top = 100
    Caption = 'Sized to its text  '
  end
end
)";

class TProbeForm final : public TForm {
 public:
  explicit TProbeForm(TComponent* owner) : TForm(owner) {
    Field("Label1", Label1);
    Field("Label2", Label2);
    Field("Memo1", Memo1);
    Field("Label3", Label3);
  }
  const char* ClassName() const override { return "TProbeForm"; }
  std::string_view Layout() const override { return kLayout; }

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TMemo* Memo1 = nullptr;
  TLabel* Label3 = nullptr;
};

int failures = 0;

void Check(bool condition, const std::string& what) {
  std::printf("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!condition) ++failures;
}

// Runs the windows' messages, painting among them, until the condition holds
// or the deadline passes.
bool WaitFor(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

HWND WindowOf(const TControl& control) { return static_cast<HWND>(control.Peer()->NativeHandle()); }

COLORREF PixelAt(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF pixel = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return pixel;
}

// A point of the window's client area that none of its text covers.
COLORREF BottomRightPixel(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return PixelAt(window, client.right - 4, client.bottom - 4);
}

bool ShowsPixel(HWND window, COLORREF colour) {
  RECT client;
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  bool found = false;
  for (int y = 0; y < client.bottom && !found; ++y)
    for (int x = 0; x < client.right && !found; ++x) found = GetPixel(dc, x, y) == colour;
  ReleaseDC(window, dc);
  return found;
}

std::string Hex(COLORREF colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                GetBValue(colour));
  return text;
}

// Waits for the pixel to take the colour, and says what it was otherwise.
void CheckPixel(const std::function<COLORREF()>& pixel, COLORREF expected,
                const std::string& what) {
  const bool shown = WaitFor([&] { return pixel() == expected; });
  Check(shown, what + " is " + Hex(expected) + (shown ? "" : " (found " + Hex(pixel()) + ")"));
}

RECT PlaceIn(HWND parent, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

int FontHeightOf(HWND window) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

// The width of the text in the layout's default font at this height.
int TextWidth(const std::wstring& text, int height) {
  HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return size.cx;
}

// The window moves to a monitor of another density: Windows sends
// WM_DPICHANGED with the new density and a suggested rectangle. Wine has one
// density for every monitor and never sends it, so the probe sends it itself,
// to 192 and back to 96.
void CheckDensityChange(TProbeForm& form) {
  const HWND window = WindowOf(form);
  const HWND memo = WindowOf(*form.Memo1);
  const HWND sized = WindowOf(*form.Label3);
  const std::wstring text = L"Sized to its text  ";
  const struct {
    int dpi;
    RECT suggested;
    RECT memo, label1;
    int memo_font, label_font;
  } steps[] = {
      // Not the designed place scaled (160,120): the suggested one stands.
      {192, {200, 150, 840, 630}, {32, 112, 432, 272}, {32, 32, 192, 80}, -64, -22},
      {96, {80, 60, 400, 300}, {16, 56, 216, 136}, {16, 16, 96, 40}, -32, -11},
  };
  for (const auto& step : steps) {
    const std::string at = " at " + std::to_string(step.dpi) + " DPI";
    RECT suggested = step.suggested;
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(step.dpi, step.dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    Check(form.PixelsPerInch() == step.dpi, "the form's density follows" + at);
    RECT outer;
    GetWindowRect(window, &outer);
    Check(EqualRect(&outer, &step.suggested) != 0, "the window takes the suggested " +
                                                       Describe(step.suggested) + at + " (" +
                                                       Describe(outer) + ")");
    const RECT memo_place = PlaceIn(window, memo);
    Check(EqualRect(&memo_place, &step.memo) != 0,
          "the text box is at " + Describe(step.memo) + at + " (" + Describe(memo_place) + ")");
    const RECT label_place = PlaceIn(window, WindowOf(*form.Label1));
    Check(EqualRect(&label_place, &step.label1) != 0, "a label of fixed size is at " +
                                                          Describe(step.label1) + at + " (" +
                                                          Describe(label_place) + ")");
    Check(FontHeightOf(memo) == step.memo_font,
          "the text box's font is " + std::to_string(step.memo_font) + " px" + at + " (" +
              std::to_string(FontHeightOf(memo)) + ")");
    const RECT sized_place = PlaceIn(window, sized);
    const int width = TextWidth(text, step.label_font);
    Check(sized_place.right - sized_place.left == width && FontHeightOf(sized) == step.label_font,
          "a label that sizes itself is measured again, " + std::to_string(width) + " wide" + at +
              " (" + Describe(sized_place) + ")");
  }
}

}  // namespace

// A text several times wider than half the screen, in Chinese, which breaks
// between any two characters.
constexpr char kLongMessage[] =
    "请输入正确的能构成闭合形状的gps数据请输入正确的能构成闭合形状的gps数据"
    "请输入正确的能构成闭合形状的gps数据请输入正确的能构成闭合形状的gps数据"
    "请输入正确的能构成闭合形状的gps数据请输入正确的能构成闭合形状的gps数据";

int main(int argc, char** argv) {
  Application->Initialize();
  // The class library's message box with a long text, which the program's
  // own texts are too short to need wrapping; the driver reads and dismisses
  // it.
  if (argc == 2 && std::string(argv[1]) == "message") {
    Application->ShowMessage(kLongMessage);
    return 0;
  }
  // Every kind of control is a window of its own in the form's, shown with
  // it; a kind the backend lacks ends the start, naming its class.
  if (argc == 2 && std::string(argv[1]) == "kinds") {
    TEveryKindForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    Check(!form->Controls().empty(), "the form holds controls");
    for (const TControl* control : form->Controls()) {
      const HWND window = WindowOf(*control);
      Check(IsChild(WindowOf(*form), window) && IsWindowVisible(window),
            std::string("the ") + control->ClassName() + " is a window shown in the form's");
    }
    // A click at the middle of each kind that takes one, as the mouse gives
    // it to the control's window, reaches its handler.
    Check(!form->Clickable().empty(), "the form holds controls that take clicks");
    for (const TControl* control : form->Clickable()) {
      const HWND window = WindowOf(*control);
      RECT client;
      GetClientRect(window, &client);
      const LPARAM middle = MAKELPARAM(client.right / 2, client.bottom / 2);
      const std::string before = form->Clicked();
      SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
      SendMessageW(window, WM_LBUTTONUP, 0, middle);
      Check(form->Clicked() == before + control->ClassName() + " ",
            std::string("a click on the ") + control->ClassName() + " reaches its handler");
    }
    return failures == 0 ? 0 : 1;
  }
  TProbeForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  const HWND window = WindowOf(*form);
  const HWND label = WindowOf(*form->Label1);
  const HWND transparent = WindowOf(*form->Label2);
  const HWND memo = WindowOf(*form->Memo1);

  const COLORREF green = RGB(0, 255, 0);
  CheckPixel([&] { return BottomRightPixel(label); }, green, "the label's background");
  Check(WaitFor([&] { return ShowsPixel(memo, RGB(0, 0, 255)); }),
        "the text box shows its text in its font's colour, blue");

  // Red is the layout's; the system's button face and then cyan are given
  // while the window is shown, each taking the place of the brush before.
  const struct {
    TColor color;
    COLORREF shown;
    const char* name;
  } backgrounds[] = {{255, RGB(255, 0, 0), "red"},
                     {clBtnFace, GetSysColor(COLOR_BTNFACE), "clBtnFace"},
                     {0xFFFF00, RGB(0, 255, 255), "cyan"}};
  for (const auto& background : backgrounds) {
    form->SetColor(background.color);
    const std::string name = background.name;
    CheckPixel([&] { return BottomRightPixel(window); }, background.shown,
               "the form's background, " + name + ",");
    CheckPixel([&] { return BottomRightPixel(transparent); }, background.shown,
               "the transparent label over the " + name + " form");
    CheckPixel([&] { return BottomRightPixel(label); }, green,
               "the label's own background on the " + name + " form");
  }

  CheckDensityChange(*form);

  // Made smaller than its controls, the window scrolls over them: the range
  // ends at the lowest control's bottom, 56 + 80, and a line down moves the
  // controls up by the line's 8 pixels.
  Check(!(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL), "no scroll bar while the controls fit");
  SetWindowPos(window, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SCROLLINFO range{};
  range.cbSize = sizeof range;
  range.fMask = SIF_RANGE;
  GetScrollInfo(window, SB_VERT, &range);
  Check((GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) && range.nMax == 135,
        "a vertical scroll bar over 0 to 135 once the window is smaller (to " +
            std::to_string(range.nMax) + ")");
  SendMessageW(window, WM_VSCROLL, SB_LINEDOWN, 0);
  RECT placed;
  GetWindowRect(memo, &placed);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&placed), 2);
  Check(placed.left == 16 && placed.top == 48,
        "a line down moves the text box from 16,56 to 16,48 (" + std::to_string(placed.left) + "," +
            std::to_string(placed.top) + ")");
  return failures == 0 ? 0 : 1;
}
