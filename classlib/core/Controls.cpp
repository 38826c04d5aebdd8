#include "classlib/core/Controls.h"

#include <algorithm>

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
    if (item == "fsBold") styles |= fsBold;
    else if (item == "fsItalic") styles |= fsItalic;
    else if (item == "fsUnderline") styles |= fsUnderline;
    else if (item == "fsStrikeOut") styles |= fsStrikeOut;
    else throw LayoutError(property.line, "unknown value '" + item + "' for " + property.name);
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

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed();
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

void TControl::Click() {
  if (on_click_) on_click_(this);
}

void TControl::AttachPeer(std::unique_ptr<ControlPeer> peer) {
  peer_ = std::move(peer);
  Changed();
}

void TControl::SetMeasuredSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void TControl::Changed() {
  if (peer_) peer_->Update();
}

void TControl::ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) {
  const std::string& name = property.name;
  if (name == "Left") SetBounds(PixelValue(property), top_, width_, height_);
  else if (name == "Top") SetBounds(left_, PixelValue(property), width_, height_);
  else if (name == "Width") SetBounds(left_, top_, PixelValue(property), height_);
  else if (name == "Height") SetBounds(left_, top_, width_, PixelValue(property));
  else if (name == "Caption") SetCaption(StringValue(property));
  else if (name == "Color") SetColor(ColorValue(property));
  else if (name == "Font.Name") font_.SetName(StringValue(property));
  else if (name == "Font.Height") font_.SetHeight(PixelValue(property));
  else if (name == "Font.Color") font_.SetColor(ColorValue(property));
  else if (name == "Font.Style") font_.SetStyle(FontStyleValue(property));
  else if (name == "Font.Charset") {
    const std::string& charset = IdentifierValue(property);
    if (charset == "DEFAULT_CHARSET") font_.SetCharset(DEFAULT_CHARSET);
    else if (charset == "GB2312_CHARSET") font_.SetCharset(GB2312_CHARSET);
    else ThrowUnknownValue(property);
  } else if (name == "ParentFont") {
    parent_font_ = BooleanValue(property);
    if (parent_font_ && parent_) ParentFontChanged(*parent_->Font());
  } else if (name == "Cursor") {
    const std::string& cursor = IdentifierValue(property);
    if (cursor == "crDefault") SetCursor(crDefault);
    else if (cursor == "crArrow") SetCursor(crArrow);
    else if (cursor == "crHandPoint") SetCursor(crHandPoint);
    else ThrowUnknownValue(property);
  } else if (name == "OnClick") SetOnClick(handlers(IdentifierValue(property), property.line));
  else TComponent::ApplyProperty(property, handlers);
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* control : controls_) {
    auto* windowed = dynamic_cast<TWinControl*>(control);
    if (windowed && windowed->TabStop()) list.push_back(windowed);
  }
  std::stable_sort(list.begin(), list.end(), [](const TWinControl* a, const TWinControl* b) {
    return a->TabOrder() < b->TabOrder();
  });
  return list;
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
  if (property.name == "Default") default_ = BooleanValue(property);
  else if (property.name == "Cancel") cancel_ = BooleanValue(property);
  else TWinControl::ApplyProperty(property, handlers);
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

std::string TMemo::Text() const { return memo_peer_ ? memo_peer_->Text() : text_; }

void TMemo::SetText(const std::string& text) {
  if (memo_peer_) memo_peer_->SetText(text);
  else text_ = text;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  SetText(text);
}

void TMemo::AttachPeer(std::unique_ptr<ControlPeer> peer) {
  memo_peer_ = dynamic_cast<MemoPeer*>(peer.get());
  if (memo_peer_) memo_peer_->SetText(text_);
  TWinControl::AttachPeer(std::move(peer));
}

void TMemo::ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) {
  const std::string& name = property.name;
  if (name == "Lines.Strings") {
    if (property.value.kind != LayoutValue::Kind::StringList)
      throw LayoutError(property.line, "Lines.Strings expects a list of strings in ( )");
    SetLines(property.value.items);
  } else if (name == "ScrollBars") {
    const std::string& value = IdentifierValue(property);
    if (value == "ssNone") scroll_bars_ = ssNone;
    else if (value == "ssHorizontal") scroll_bars_ = ssHorizontal;
    else if (value == "ssVertical") scroll_bars_ = ssVertical;
    else if (value == "ssBoth") scroll_bars_ = ssBoth;
    else ThrowUnknownValue(property);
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
