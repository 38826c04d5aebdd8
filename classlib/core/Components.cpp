/*
 * Keeps the tree of ownership and reads typed values out of layout properties. A component enters
 * its owner's list when constructed and leaves it when destroyed, whichever of the two goes first.
 * The value readers return a value of the expected kind or throw a LayoutError with the property's
 * line.
 */
#include "classlib/core/Components.h"

#include <algorithm>

namespace classlib {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) {
    auto& siblings = owner_->owned_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TComponent::DestroyComponents() {
  // The list is read afresh on each turn, since a destructor may itself delete siblings. Taking
  // the entry off and clearing owner_ first spares the dying component a search of this list.
  while (!owned_.empty()) {
    TComponent* newest = owned_.back();
    owned_.pop_back();
    newest->owner_ = nullptr;
    delete newest;
  }
}

void TComponent::ApplyProperty(const LayoutProperty& property, const HandlerLookup&) {
  throw LayoutError(property.line,
                    std::string(ClassName()) + " has no property '" + property.name + "'");
}

namespace {
[[noreturn]] void ThrowWrongKind(const LayoutProperty& property, const char* expected) {
  throw LayoutError(property.line, property.name + " expects " + expected);
}
}  // namespace

long long IntegerValue(const LayoutProperty& property) {
  if (property.value.kind != LayoutValue::Kind::Integer) ThrowWrongKind(property, "a number");
  return property.value.integer;
}

const std::string& StringValue(const LayoutProperty& property) {
  if (property.value.kind != LayoutValue::Kind::String) ThrowWrongKind(property, "a quoted string");
  return property.value.text;
}

const std::string& IdentifierValue(const LayoutProperty& property) {
  if (property.value.kind != LayoutValue::Kind::Identifier) ThrowWrongKind(property, "a name");
  return property.value.text;
}

bool BooleanValue(const LayoutProperty& property) {
  // The spelling must match exactly: True is accepted, while true is an unknown value and 1 is the
  // wrong kind.
  const std::string& value = IdentifierValue(property);
  if (value == "True") return true;
  if (value == "False") return false;
  ThrowUnknownValue(property);
}

void ThrowUnknownValue(const LayoutProperty& property) {
  throw LayoutError(property.line,
                    "unknown value '" + property.value.text + "' for " + property.name);
}

}  // namespace classlib
