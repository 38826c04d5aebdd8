#include "classlib/core/Controls.h"

#include <algorithm>

#include "classlib/core/Forms.h"
#include "classlib/core/Text.h"

namespace classlib {

namespace {

// A number is taken as the colour itself; anything else must be one of the names below.
TColor ColorValue(const LayoutProperty& property) {
  if (property.value.kind == LayoutValue::Kind::Integer)
    return static_cast<TColor>(property.value.integer);
  const std::string& name = IdentifierValue(property);
  if (name == "clBtnFace") return clBtnFace;
  if (name == "clWindowText") return clWindowText;
  if (name == "clBlack") return clBlack;
  if (name == "clBlue") return clBlue;
  ThrowUnknownValue(property);
}

TFontStyles FontStyleValue(const LayoutProperty& property) {
  TFontStyles styles = 0;
  for (const std::string& item : property.value.items) {
    if (item == "fsBold")
      styles |= fsBold;
    else if (item == "fsItalic")
      styles |= fsItalic;
    else if (item == "fsUnderline")
      styles |= fsUnderline;
    else if (item == "fsStrikeOut")
      styles |= fsStrikeOut;
    else
      throw LayoutError(property.line, "unknown value '" + item + "' for " + property.name);
  }
  return styles;
}

TCursor CursorValue(const LayoutProperty& property) {
  const std::string& cursor = IdentifierValue(property);
  if (cursor == "crDefault") return crDefault;
  if (cursor == "crArrow") return crArrow;
  if (cursor == "crHandPoint") return crHandPoint;
  ThrowUnknownValue(property);
}

TScrollStyle ScrollStyleValue(const LayoutProperty& property) {
  const std::string& value = IdentifierValue(property);
  if (value == "ssNone") return ssNone;
  if (value == "ssHorizontal") return ssHorizontal;
  if (value == "ssVertical") return ssVertical;
  if (value == "ssBoth") return ssBoth;
  ThrowUnknownValue(property);
}

int PixelValue(const LayoutProperty& property) {
  const long long value = IntegerValue(property);
  // The range is checked on the long long, before the cast to int could change the value. Negative
  // values down to -32768 pass.
  if (value < -32768 || value > 32767)
    throw LayoutError(property.line, property.name + " is out of range");
  return static_cast<int>(value);
}

}  // namespace

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // Runs when the font reports a change. One that does not come from ParentFontChanged() gives the
  // control a font of its own, so it stops following its parent. The cast is made when the handler
  // runs: inside this constructor the object is not yet a TWinControl, and the cast would give
  // null.
  font_.SetOnChange([this] {
    if (!applying_parent_font_) parent_font_ = false;
    if (auto* container = dynamic_cast<TWinControl*>(this)) container->FontChanged();
    Changed();
  });
}

TControl::~TControl() {
  TApplication::ForgetInput(*this);
  SetParent(nullptr);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed();
}

int TControl::PixelsPerInch() const {
  // Asks up the chain of parents. Without a parent the design density applies, so the layout's
  // values stand unscaled.
  return parent_ ? parent_->PixelsPerInch() : kDesignPixelsPerInch;
}

int TControl::TextPixelsPerInch() const {
  return parent_ ? parent_->TextPixelsPerInch() : kDesignPixelsPerInch;
}

TRect TControl::ScreenBounds() const { return ScaleToDensity(BoundsRect(), PixelsPerInch()); }

int TControl::ScreenFontHeight() const {
  return ScaleToDensity(font_.Height(), TextPixelsPerInch());
}

void TControl::SetCaption(const std::string& caption) {
  // An equal caption stops here, which spares the peer an update and the siblings a round of
  // SiblingChanged().
  if (caption_ == caption) return;
  caption_ = caption;
  Changed();
}

void TControl::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  Changed();
}

void TControl::SetParent(TWinControl* parent) {
  // Leaves the old parent's list before joining the new one, so a control is never listed twice.
  // It joins at the end, even when the parent is the same, and that position counts in TabList().
  if (parent_) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) {
    parent_->controls_.push_back(this);
    ParentFontChanged(*parent_->Font());
  }
}

void TControl::ParentFontChanged(const TFont& parent_font) {
  if (!parent_font_) return;
  // Tells the font's change handler that this change is inherited. Without the flag, the first
  // font taken from the parent would clear parent_font_, and the control would ignore later ones.
  applying_parent_font_ = true;
  font_.Assign(parent_font);
  applying_parent_font_ = false;
}

void TControl::Click() { TApplication::RunHandler(on_click_, this); }

const TNotifyEvent* TControl::TakeInput(const ControlInput& input) {
  return input.kind == ControlInput::Kind::Click ? &on_click_ : nullptr;
}

bool TControl::ShowsCaption() const {
  const PropertyRow* caption = Properties().Find("Caption");
  return caption && caption->set;
}

void TControl::UpdateAccessibleName() {
  if (!peer_ || ShowsCaption()) return;
  std::string name = AccessibleName();
  if (name == accessible_name_) return;
  accessible_name_ = std::move(name);
  peer_->SetAccessibleName(accessible_name_);
}

void TControl::CreatePeer(Backend& backend, FormPeer& form) {
  std::unique_ptr<ControlPeer> peer = backend.CreateControlPeer(*this, form);
  if (!peer) FailStart(std::string("the toolkit has no control of the class ") + ClassName());
  AttachPeer(std::move(peer));
}

void TControl::AttachPeer(std::unique_ptr<ControlPeer> peer) {
  // The control owns the peer from here on. It must be stored before Changed(), which then shows
  // the control's current properties in it.
  peer_ = std::move(peer);
  Changed();
}

// Stores the size without calling Changed(): TLabel::BeforeUpdate() uses this from inside
// Changed(), which would otherwise call itself without end.
void TControl::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void TControl::Changed() {
  // Measuring comes before Update(), so that the peer shows the new size, and before the siblings
  // are told, so that they compare places with it. A control without a peer still tells its
  // siblings.
  if (peer_) {
    BeforeUpdate();
    peer_->Update();
  }
  if (parent_) parent_->ChildChanged();
}

const PropertyTable& TControl::Properties() const {
  using T = TControl;
  using P = PropertyType;
  static const PropertyTable table{
      &TComponent::Properties(),
      {
          Property<T>("Left", P::Number,
                      [](T& c, const LayoutProperty& p) {
                        c.SetBounds(PixelValue(p), c.top_, c.width_, c.height_);
                      }),
          Property<T>("Top", P::Number,
                      [](T& c, const LayoutProperty& p) {
                        c.SetBounds(c.left_, PixelValue(p), c.width_, c.height_);
                      }),
          Property<T>("Width", P::Number,
                      [](T& c, const LayoutProperty& p) {
                        c.SetBounds(c.left_, c.top_, PixelValue(p), c.height_);
                      }),
          Property<T>("Height", P::Number,
                      [](T& c, const LayoutProperty& p) {
                        c.SetBounds(c.left_, c.top_, c.width_, PixelValue(p));
                      }),
          Property<T>("Caption", P::Text,
                      [](T& c, const LayoutProperty& p) { c.SetCaption(StringValue(p)); }),
          Property<T>("Color", P::Colour,
                      [](T& c, const LayoutProperty& p) { c.SetColor(ColorValue(p)); }),
          Property<T>("Font.Name", P::Text,
                      [](T& c, const LayoutProperty& p) { c.font_.SetName(StringValue(p)); }),
          Property<T>("Font.Height", P::Number,
                      [](T& c, const LayoutProperty& p) { c.font_.SetHeight(PixelValue(p)); }),
          Property<T>("Font.Color", P::Colour,
                      [](T& c, const LayoutProperty& p) { c.font_.SetColor(ColorValue(p)); }),
          Property<T>("Font.Style", P::Styles,
                      [](T& c, const LayoutProperty& p) { c.font_.SetStyle(FontStyleValue(p)); }),
          // Text is Unicode throughout, shown in the desktop's default
          // character set; that is the only value a layout may give.
          Property<T>("Font.Charset", P::Name,
                      [](T&, const LayoutProperty& p) {
                        if (IdentifierValue(p) != "DEFAULT_CHARSET") ThrowUnknownValue(p);
                      }),
          Property<T>("ParentFont", P::Truth,
                      [](T& c, const LayoutProperty& p) {
                        c.parent_font_ = BooleanValue(p);
                        if (c.parent_font_ && c.parent_) c.ParentFontChanged(*c.parent_->Font());
                      }),
          Property<T>("Cursor", P::Name,
                      [](T& c, const LayoutProperty& p) { c.SetCursor(CursorValue(p)); }),
          Property<T>("OnClick", P::Handler,
                      [](T& c, const LayoutProperty& p, const HandlerLookup& handlers) {
                        c.SetOnClick(handlers(IdentifierValue(p), p.line));
                      }),
      }};
  return table;
}

// A control that the layout gives no TabOrder has the one it took when it was
// added: the number of windowed controls added before it, as a desktop
// library numbers them. So it follows those created before it, and never
// jumps ahead of them. Where a number is given, it wins over the same number
// taken by default; equal numbers otherwise keep the order of creation.
std::vector<TWinControl*> TWinControl::TabList() const {
  struct Place {
    int order;
    bool given;
  };
  const auto precedes = [](const Place& a, const Place& b) {
    return a.order < b.order || (a.order == b.order && a.given && !b.given);
  };
  std::vector<TWinControl*> list;
  std::vector<Place> places;  // in step with list
  int added = 0;
  for (TControl* control : controls_) {
    auto* windowed = dynamic_cast<TWinControl*>(control);
    if (!windowed) continue;
    const bool given = windowed->TabOrder() >= 0;
    // Example: A has no TabOrder, B is given 0, C has none. Their places are 0 by default, 0 as
    // given and 2 by default. B goes in ahead of A and C stays last, so the list is B, A, C.
    const Place place{given ? windowed->TabOrder() : added, given};
    // Counted before the TabStop test: a windowed control left out of the tab list still uses up a
    // number.
    ++added;
    if (!windowed->TabStop()) continue;
    // In before the first control it precedes, so that equal places keep
    // the order of creation.
    std::size_t at = 0;
    while (at < places.size() && !precedes(place, places[at])) ++at;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), windowed);
    places.insert(places.begin() + static_cast<std::ptrdiff_t>(at), place);
  }
  return list;
}

std::vector<TControl*> TWinControl::CreationOrder() const {
  std::vector<TControl*> order;
  // Controls in the tab list come first, in tab order; the rest, such as labels, follow in the
  // order they were added. Each child appears once.
  for (TWinControl* control : TabList()) order.push_back(control);
  for (TControl* control : controls_)
    if (std::find(order.begin(), order.end(), control) == order.end()) order.push_back(control);
  return order;
}

TSize TWinControl::ClientExtent() const {
  TSize extent;
  // Takes the furthest right and bottom edges. At 96 pixels per inch, controls at left 10, width
  // 200 and left 150, width 100 end at 210 and 250, so the width is 250.
  for (const TControl* control : controls_) {
    const TRect bounds = control->ScreenBounds();
    extent.width = std::max(extent.width, bounds.left + bounds.width);
    extent.height = std::max(extent.height, bounds.top + bounds.height);
  }
  return extent;
}

void TWinControl::ChildChanged() {
  // The child that changed is told as well. A SiblingChanged() that called Changed() would come
  // straight back here.
  for (TControl* control : controls_) control->SiblingChanged();
}

void TWinControl::FontChanged() {
  // A child with its own font ignores this. A child that follows and has children itself passes
  // the font on from its own change handler, so it reaches the whole branch.
  for (TControl* control : controls_) control->ParentFontChanged(*Font());
}

const PropertyTable& TWinControl::Properties() const {
  using T = TWinControl;
  static const PropertyTable table{
      &TControl::Properties(),
      {
          Property<T>("TabOrder", PropertyType::Number,
                      [](T& c, const LayoutProperty& p) {
                        const long long order = IntegerValue(p);
                        if (order < 0 || order > 32767)
                          throw LayoutError(p.line, "TabOrder is out of range");
                        c.SetTabOrder(static_cast<int>(order));
                      }),
          Property<T>("TabStop", PropertyType::Truth,
                      [](T& c, const LayoutProperty& p) { c.SetTabStop(BooleanValue(p)); }),
      }};
  return table;
}

TLabel::TLabel(TComponent* owner) : TControl(owner) {}

void TLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Changed();
}

// The layout's size follows the measured one, so that the core's rules that
// compare places (the text box's heading) see the label as it is shown.
void TLabel::BeforeUpdate() {
  if (!auto_size_) return;
  // Changed() has found a peer before it calls this, so Peer() is not null here. CreatePeer()
  // attaches a LabelPeer, which the cast relies on.
  measured_ = static_cast<LabelPeer*>(Peer())->TextExtent();
  const int density = PixelsPerInch();
  SetSize(ScaleFromDensity(measured_.width, density), ScaleFromDensity(measured_.height, density));
}

TRect TLabel::ScreenBounds() const {
  TRect bounds = TControl::ScreenBounds();
  // The measured size is used directly because whole layout pixels cannot always hold it: 100
  // pixels at 144 per inch are 66.67 layout pixels. Before there is a peer to measure with, the
  // label has its scaled layout size.
  if (auto_size_ && Peer()) {
    bounds.width = measured_.width;
    bounds.height = measured_.height;
  }
  return bounds;
}

const PropertyTable& TLabel::Properties() const {
  using T = TLabel;
  static const PropertyTable table{
      &TControl::Properties(),
      {
          Property<T>("AutoSize", PropertyType::Truth,
                      [](T& c, const LayoutProperty& p) {
                        c.auto_size_ = BooleanValue(p);
                        c.Changed();
                      }),
          Property<T>("Transparent", PropertyType::Truth,
                      [](T& c, const LayoutProperty& p) { c.SetTransparent(BooleanValue(p)); }),
      }};
  return table;
}

TButton::TButton(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

const PropertyTable& TButton::Properties() const {
  static const PropertyTable table{
      &TWinControl::Properties(),
      {
          Refused("Font.Color",
                  "a TButton shows its caption in the desktop's button colour; "
                  "it has no Font.Color"),
      }};
  return table;
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

std::string TMemo::Text() const {
  // Without a peer the text is in text_; afterwards the user may have edited it, so it is read
  // from the widget. With the default line break, "a\nb" comes back as "a\r\nb".
  if (!Editor()) return text_;
  return ReplaceLineBreaks(Editor()->Text(), Editor()->LineBreak(), "\r\n");
}

void TMemo::SetText(const std::string& text) {
  if (Editor())
    Editor()->SetText(ReplaceLineBreaks(text, "\r\n", Editor()->LineBreak()));
  else
    text_ = text;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets a break too: the lines a and b give "a\r\nb\r\n", and an empty list gives
  // an empty text.
  for (const std::string& line : lines) text += line + "\r\n";
  SetText(text);
}

// The widget takes the text over; the core keeps no copy meanwhile.
void TMemo::CreatePeer(Backend& backend, FormPeer& form) {
  TWinControl::CreatePeer(backend, form);
  SetText(text_);
  text_.clear();
}

namespace {

bool OverlapsHorizontally(const TControl& a, const TControl& b) {
  // Edges that only touch do not overlap: with a at left 0, width 50 and b at left 50, the second
  // test is 50 < 50 and fails.
  return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width();
}

int Bottom(const TControl& control) { return control.Top() + control.Height(); }

}  // namespace

// Labels beside the control, or above something else that stands between
// them and the control, are no heading of it.
std::string TControl::AccessibleName() const {
  if (ShowsCaption()) return TrimBlanks(caption_);
  if (!Parent()) return {};
  const std::vector<TControl*>& controls = Parent()->Controls();
  const TLabel* nearest = nullptr;
  for (const TControl* control : controls) {
    const auto* label = dynamic_cast<const TLabel*>(control);
    if (label && Bottom(*label) <= Top() && OverlapsHorizontally(*label, *this) &&
        (!nearest || Bottom(*label) > Bottom(*nearest)))
      nearest = label;
  }
  if (!nearest) return {};
  std::vector<const TLabel*> row;
  for (const TControl* control : controls) {
    if (control == this || !OverlapsHorizontally(*control, *this)) continue;
    const auto* label = dynamic_cast<const TLabel*>(control);
    // No label above ends lower than the nearest, so those that end below its
    // top share its row.
    if (label && Bottom(*label) <= Top() && Bottom(*label) > nearest->Top())
      row.push_back(label);
    else if (Bottom(*control) > Bottom(*nearest) && Bottom(*control) <= Top())
      return {};
  }
  std::sort(row.begin(), row.end(),
            [](const TLabel* a, const TLabel* b) { return a->Left() < b->Left(); });
  std::string name;
  for (const TLabel* label : row) {
    const std::string caption = TrimBlanks(label->Caption());
    if (caption.empty()) continue;
    if (!name.empty()) name += ' ';
    name += caption;
  }
  return name;
}

// A text box shows its text, not a caption.
const PropertyTable& TMemo::Properties() const {
  using T = TMemo;
  static const PropertyTable table{
      &TWinControl::Properties(),
      {
          Property<T>("Lines.Strings", PropertyType::Lines,
                      [](T& c, const LayoutProperty& p) { c.SetLines(p.value.items); }),
          Property<T>("ScrollBars", PropertyType::Name,
                      [](T& c, const LayoutProperty& p) {
                        c.scroll_bars_ = ScrollStyleValue(p);
                        c.Changed();
                      }),
          Property<T>("WordWrap", PropertyType::Truth,
                      [](T& c, const LayoutProperty& p) {
                        c.word_wrap_ = BooleanValue(p);
                        c.Changed();
                      }),
          Refused("Caption"),
          Refused("OnClick", "a TMemo is typed in, not clicked; it has no OnClick"),
      }};
  return table;
}

}  // namespace classlib
