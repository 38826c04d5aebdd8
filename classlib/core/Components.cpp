/*
 * Keeps the tree of owned components and sets layout properties on them through per-class tables.
 * Ownership is held from both sides, the owner's list and the child's back pointer, and both
 * destruction paths keep the two in step. A property goes from its name to a table row, then
 * through a check of the value's kind, to the row's setter; failures on the way are thrown as
 * LayoutError with the property's line. The value readers at the end repeat the kind check for the
 * setters that call them.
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

// Each child leaves the list and loses its owner before it is deleted, so its destructor doesn't
// search the list being emptied. The list is read afresh on each turn, so a destructor that
// deletes a sibling does not upset the loop.
void TComponent::DestroyComponents() {
  while (!owned_.empty()) {
    TComponent* newest = owned_.back();
    owned_.pop_back();
    newest->owner_ = nullptr;
    delete newest;
  }
}

namespace {

[[noreturn]] void ThrowWrongKind(const LayoutProperty& property, std::string_view expected) {
  throw LayoutError(property.line, property.name + " expects " + std::string(expected));
}

// Whether the value is of the kind the type takes.
bool TakesKind(PropertyType type, LayoutValue::Kind kind) {
  switch (type) {
    case PropertyType::Number:
      return kind == LayoutValue::Kind::Integer;
    case PropertyType::Text:
      return kind == LayoutValue::Kind::String;
    case PropertyType::Colour:
      return kind == LayoutValue::Kind::Identifier || kind == LayoutValue::Kind::Integer;
    case PropertyType::Styles:
      return kind == LayoutValue::Kind::Set;
    case PropertyType::Lines:
      return kind == LayoutValue::Kind::StringList;
    case PropertyType::Truth:
    case PropertyType::Name:
    case PropertyType::Handler:
      return kind == LayoutValue::Kind::Identifier;
  }
  return false;
}

}  // namespace

std::string_view DescribePropertyType(PropertyType type) {
  switch (type) {
    case PropertyType::Number:
      return "a number";
    case PropertyType::Text:
      return "a quoted string";
    case PropertyType::Truth:
      return "True or False";
    case PropertyType::Name:
      return "a name";
    case PropertyType::Colour:
      return "a colour's name or number";
    case PropertyType::Styles:
      return "a set such as [fsBold]";
    case PropertyType::Lines:
      return "a list of strings in ( )";
    case PropertyType::Handler:
      return "a handler's name";
  }
  return "";
}

// Searches from the class towards its bases, so a class's row hides a base's row of the same name,
// and a refusal hides it too.
const PropertyRow* PropertyTable::Find(std::string_view name) const {
  for (const PropertyTable* table = this; table; table = table->base)
    for (const PropertyRow& row : table->rows)
      if (row.name == name) return &row;
  return nullptr;
}

std::vector<const PropertyRow*> PropertyTable::All() const {
  std::vector<const PropertyRow*> all;
  for (const PropertyTable* table = this; table; table = table->base)
    for (const PropertyRow& row : table->rows)
      if (Find(row.name) == &row && row.set) all.push_back(&row);
  return all;
}

const PropertyTable& TComponent::Properties() const {
  static const PropertyTable table;
  return table;
}

void TComponent::ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers) {
  const PropertyRow* row = Properties().Find(property.name);
  // A refusal with a reason reports that reason; one without falls through to the same message as
  // an unknown name.
  if (row && !row->refusal.empty()) throw LayoutError(property.line, std::string(row->refusal));
  if (!row || !row->set)
    throw LayoutError(property.line,
                      std::string(ClassName()) + " has no property '" + property.name + "'");
  // Truth checks only for an identifier here: 12 fails with "expects a name", while Maybe passes
  // and is rejected by BooleanValue() if the setter reads it there.
  if (!TakesKind(row->type, property.value.kind))
    ThrowWrongKind(property, row->type == PropertyType::Truth || row->type == PropertyType::Handler
                                 ? "a name"
                                 : DescribePropertyType(row->type));
  row->apply(row->set, *this, property, handlers);
}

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

// The comparison is case-sensitive, so "true" is an unknown value.
bool BooleanValue(const LayoutProperty& property) {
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
