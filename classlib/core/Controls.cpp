#include "classlib/core/Controls.h"

#include <algorithm>

#include "classlib/core/Forms.h"
#include "classlib/core/Text.h"

namespace classlib {

namespace {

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
  if (property.value.kind != LayoutValue::Kind::Set)
    throw LayoutError(property.line, property.name + " expects a set such as [fsBold]");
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

int PixelValue(const LayoutProperty& property) {
  const long long value = IntegerValue(property);
  if (value < -32768 || value > 32767)
    throw LayoutError(property.line, property.name + " is out of range");
  return static_cast<int>(value);
}

}  // namespace

TControl::TControl(TComponent* owner) : TComponent(owner) {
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
  applying_parent_font_ = true;
  font_.Assign(parent_font);
  applying_parent_font_ = false;
}

void TControl::Click() { TApplication::RunHandler(on_click_, this); }

const TNotifyEvent* TControl::TakeInput(const ControlInput& input) {
  return input.kind == ControlInput::Kind::Click ? &on_click_ : nullptr;
}

std::string TControl::AccessibleName() const { return TrimBlanks(caption_); }

void TControl::CreatePeer(Backend& backend, FormPeer& form) {
  std::unique_ptr<ControlPeer> peer = backend.CreateControlPeer(*this, form);
  if (!peer) FailStart(std::string("the toolkit has no control of the class ") + ClassName());
  AttachPeer(std::move(peer));
}

void TControl::AttachPeer(std::unique_ptr<ControlPeer> peer) {
  peer_ = std::move(peer);
  Changed();
}

void TControl::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void TControl::Changed() {
  if (peer_) {
    BeforeUpdate();
    peer_->Update();
  }
  if (parent_) parent_->ChildChanged();
}

void TControl::ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) {
  const std::string& name = property.name;
  if (name == "Left")
    SetBounds(PixelValue(property), top_, width_, height_);
  else if (name == "Top")
    SetBounds(left_, PixelValue(property), width_, height_);
  else if (name == "Width")
    SetBounds(left_, top_, PixelValue(property), height_);
  else if (name == "Height")
    SetBounds(left_, top_, width_, PixelValue(property));
  else if (name == "Caption")
    SetCaption(StringValue(property));
  else if (name == "Color")
    SetColor(ColorValue(property));
  else if (name == "Font.Name")
    font_.SetName(StringValue(property));
  else if (name == "Font.Height")
    font_.SetHeight(PixelValue(property));
  else if (name == "Font.Color")
    font_.SetColor(ColorValue(property));
  else if (name == "Font.Style")
    font_.SetStyle(FontStyleValue(property));
  else if (name == "Font.Charset") {
    // Text is Unicode throughout, shown in the desktop's default character
    // set; that is the only value a layout may give.
    if (IdentifierValue(property) != "DEFAULT_CHARSET") ThrowUnknownValue(property);
  } else if (name == "ParentFont") {
    parent_font_ = BooleanValue(property);
    if (parent_font_ && parent_) ParentFontChanged(*parent_->Font());
  } else if (name == "Cursor") {
    const std::string& cursor = IdentifierValue(property);
    if (cursor == "crDefault")
      SetCursor(crDefault);
    else if (cursor == "crArrow")
      SetCursor(crArrow);
    else if (cursor == "crHandPoint")
      SetCursor(crHandPoint);
    else
      ThrowUnknownValue(property);
  } else if (name == "OnClick")
    SetOnClick(handlers(IdentifierValue(property), property.line));
  else
    TComponent::ApplyProperty(property, handlers);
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
    const Place place{given ? windowed->TabOrder() : added, given};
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
  for (TWinControl* control : TabList()) order.push_back(control);
  for (TControl* control : controls_)
    if (std::find(order.begin(), order.end(), control) == order.end()) order.push_back(control);
  return order;
}

TSize TWinControl::ClientExtent() const {
  TSize extent;
  for (const TControl* control : controls_) {
    const TRect bounds = control->ScreenBounds();
    extent.width = std::max(extent.width, bounds.left + bounds.width);
    extent.height = std::max(extent.height, bounds.top + bounds.height);
  }
  return extent;
}

void TWinControl::ChildChanged() {
  for (TControl* control : controls_) control->SiblingChanged();
}

void TWinControl::FontChanged() {
  for (TControl* control : controls_) control->ParentFontChanged(*Font());
}

void TWinControl::ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) {
  if (property.name == "TabOrder") {
    const long long order = IntegerValue(property);
    if (order < 0 || order > 32767) throw LayoutError(property.line, "TabOrder is out of range");
    SetTabOrder(static_cast<int>(order));
  } else if (property.name == "TabStop") {
    SetTabStop(BooleanValue(property));
  } else {
    TControl::ApplyProperty(property, handlers);
  }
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
  measured_ = static_cast<LabelPeer*>(Peer())->TextExtent();
  const int density = PixelsPerInch();
  SetSize(ScaleFromDensity(measured_.width, density), ScaleFromDensity(measured_.height, density));
}

TRect TLabel::ScreenBounds() const {
  TRect bounds = TControl::ScreenBounds();
  if (auto_size_ && Peer()) {
    bounds.width = measured_.width;
    bounds.height = measured_.height;
  }
  return bounds;
}

void TLabel::ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) {
  if (property.name == "AutoSize") {
    auto_size_ = BooleanValue(property);
    Changed();
  } else if (property.name == "Transparent") {
    SetTransparent(BooleanValue(property));
  } else {
    TControl::ApplyProperty(property, handlers);
  }
}

TButton::TButton(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TButton::ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) {
  if (property.name == "Font.Color")
    throw LayoutError(property.line,
                      "a TButton shows its caption in the desktop's button colour; "
                      "it has no Font.Color");
  TWinControl::ApplyProperty(property, handlers);
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

std::string TMemo::Text() const {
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
  for (const std::string& line : lines) text += line + "\r\n";
  SetText(text);
}

// The widget takes the text over; the core keeps no copy meanwhile.
void TMemo::CreatePeer(Backend& backend, FormPeer& form) {
  TWinControl::CreatePeer(backend, form);
  SetText(text_);
  text_.clear();
}

void TMemo::UpdateAccessibleName() {
  std::string name = AccessibleName();
  if (!Editor() || name == accessible_name_) return;
  accessible_name_ = std::move(name);
  Editor()->SetAccessibleName(accessible_name_);
}

namespace {

bool OverlapsHorizontally(const TControl& a, const TControl& b) {
  return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width();
}

int Bottom(const TControl& control) { return control.Top() + control.Height(); }

}  // namespace

// Labels beside the box, or above something else that stands between them
// and the box, are no heading of it.
std::string TMemo::AccessibleName() const {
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

void TMemo::ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) {
  const std::string& name = property.name;
  if (name == "Lines.Strings") {
    if (property.value.kind != LayoutValue::Kind::StringList)
      throw LayoutError(property.line, "Lines.Strings expects a list of strings in ( )");
    SetLines(property.value.items);
  } else if (name == "ScrollBars") {
    const std::string& value = IdentifierValue(property);
    if (value == "ssNone")
      scroll_bars_ = ssNone;
    else if (value == "ssHorizontal")
      scroll_bars_ = ssHorizontal;
    else if (value == "ssVertical")
      scroll_bars_ = ssVertical;
    else if (value == "ssBoth")
      scroll_bars_ = ssBoth;
    else
      ThrowUnknownValue(property);
    Changed();
  } else if (name == "WordWrap") {
    word_wrap_ = BooleanValue(property);
    Changed();
  } else if (name == "Caption") {
    TComponent::ApplyProperty(property, handlers);
  } else {
    TWinControl::ApplyProperty(property, handlers);
  }
}

}  // namespace classlib
