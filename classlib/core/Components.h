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

  // Sets one property from a layout description. Every class handles the
  // names it knows and passes the rest on to its base; an unknown name ends
  // here as a LayoutError.
  virtual void ApplyProperty(const LayoutProperty& property, const HandlerLookup& handlers);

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
