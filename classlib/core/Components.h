#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "classlib/core/Layout.h"

namespace classlib {

class TObject {
 public:
  virtual ~TObject() = default;
  // The class name as a layout description spells it.
  virtual const char* ClassName() const = 0;
};

class TApplication;

// An event handler; Sender is the object the event happened to. A program
// gives one to a control; only the class library runs it, and always
// through one function (TApplication::RunHandler), so that a handler's wait
// on the page (a pause, a message box) has one way there that the page's
// list of waiting calls names. A kind of control says which handler its
// input runs (TControl::TakeInput) and never runs one itself: it cannot.
class TNotifyEvent {
 public:
  TNotifyEvent() = default;
  template <class Function, class = std::enable_if_t<std::is_invocable_v<Function&, TObject*>>>
  TNotifyEvent(Function function) : function_(std::move(function)) {}  // NOLINT: as assigned
  explicit operator bool() const { return static_cast<bool>(function_); }

 private:
  friend class TApplication;
  std::function<void(TObject* Sender)> function_;
};

// Finds a handler of the form by its name; throws LayoutError when there is none.
using HandlerLookup = std::function<TNotifyEvent(const std::string& name, int line)>;

class TComponent;

// The kind of value a layout property takes. The layout reader checks it,
// naming the line, before the property is set.
enum class PropertyType {
  Number,   // 12, -3
  Text,     // 'a quoted string'
  Truth,    // True, False
  Name,     // one of the names the property knows
  Colour,   // a colour's name, or a number
  Styles,   // a set of names: [fsBold, fsItalic]
  Lines,    // a list of strings: ('a' 'b')
  Handler,  // the name of one of the form's handlers
};

// How the documentation and the reader's errors speak of a kind of value.
std::string_view DescribePropertyType(PropertyType type);

// One layout property of a class: its name, the kind of value it takes, and
// what sets it on an object of the class (Property()); or a property of its
// base that the class refuses, and why (Refused()).
struct PropertyRow {
  // The setter as its class declares it, and what calls it so.
  using AnySetter = void (*)();
  using Apply = void (*)(AnySetter set, TComponent& object, const LayoutProperty& property,
                         const HandlerLookup& handlers);
  std::string_view name;
  PropertyType type = PropertyType::Name;
  AnySetter set = nullptr;  // null where refused
  Apply apply = nullptr;
  std::string_view refusal;
};

// A class's own properties, read after those of the class it derives from:
// the one place that says which properties a class has.
struct PropertyTable {
  const PropertyTable* base = nullptr;
  std::vector<PropertyRow> rows;
  // The class's row of that name, else its base's; null where none has one.
  const PropertyRow* Find(std::string_view name) const;
  // Every property an object of the class takes, its own first, without those
  // it refuses.
  std::vector<const PropertyRow*> All() const;
};

// A property of objects of class T: set(T&, property), or set(T&, property,
// handlers) for a handler, called once the value has the type's kind. Plain
// functions (a lambda that captures nothing), so that a table costs the
// program no code beyond its setters.
template <class T>
using Setter = void (*)(T& object, const LayoutProperty& property);
template <class T>
using HandlerSetter = void (*)(T& object, const LayoutProperty& property,
                               const HandlerLookup& handlers);

template <class T, class Set>
PropertyRow Property(std::string_view name, PropertyType type, Set set) {
  constexpr bool kTakesHandlers =
      std::is_invocable_v<Set&, T&, const LayoutProperty&, const HandlerLookup&>;
  using Pointer = std::conditional_t<kTakesHandlers, HandlerSetter<T>, Setter<T>>;
  const Pointer pointer = set;
  return {name,
          type,
          reinterpret_cast<PropertyRow::AnySetter>(pointer),
          [](PropertyRow::AnySetter any, TComponent& object, const LayoutProperty& property,
             const HandlerLookup& handlers) {
            const auto setter = reinterpret_cast<Pointer>(any);
            if constexpr (kTakesHandlers)
              setter(static_cast<T&>(object), property, handlers);
            else
              setter(static_cast<T&>(object), property);
          },
          {}};
}

// A property of the base that this class does not have; why, where the
// class has more to say than that it has none.
inline PropertyRow Refused(std::string_view name, std::string_view why = {}) {
  return {name, PropertyType::Name, nullptr, nullptr, why};
}

// A component belongs to its owner: the owner destroys it, in reverse order of
// creation, when it is destroyed itself.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return owned_; }

  // The layout properties of the object's class, with its bases'.
  virtual const PropertyTable& Properties() const;
  // Sets one property from a layout description, as the class's table says;
  // an unknown or refused name, or a value of the wrong kind, is a
  // LayoutError naming the line.
  void ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers);

 protected:
  // Destroys every owned component now, newest first.
  void DestroyComponents();

 private:
  std::string name_;
  TComponent* owner_;
  std::vector<TComponent*> owned_;
};

// Reading layout values, with a LayoutError naming the property when the value
// has the wrong kind.
long long IntegerValue(const LayoutProperty& property);
const std::string& StringValue(const LayoutProperty& property);
const std::string& IdentifierValue(const LayoutProperty& property);
bool BooleanValue(const LayoutProperty& property);
[[noreturn]] void ThrowUnknownValue(const LayoutProperty& property);

// The component that the layout may not describe: nothing on screen, no events.
class TXPManifest final : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const override { return "TXPManifest"; }
};

}  // namespace classlib
