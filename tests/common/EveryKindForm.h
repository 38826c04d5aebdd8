#pragma once

// A window with one object of each class that the layout reader makes, for
// the tests that prove a backend shows every kind of control: a kind missing
// from a backend's table ends the start, naming its class.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/core/Forms.h"

class TEveryKindForm final : public classlib::TForm {
 public:
  explicit TEveryKindForm(classlib::TComponent* owner) : TForm(owner) {
    const std::vector<std::string_view> classes = classlib::LayoutClasses();
    objects_.resize(classes.size());
    layout_ = "object EveryKindForm: TEveryKindForm\n  Width = 400\n  Height = 300\n";
    for (std::size_t i = 0; i < classes.size(); ++i) {
      const std::string name = "Kind" + std::to_string(i + 1);
      Field(name, objects_[i]);
      layout_ += "  object " + name + ": " + std::string(classes[i]) + "\n  end\n";
    }
    layout_ += "end\n";
  }
  const char* ClassName() const override { return "TEveryKindForm"; }
  std::string_view Layout() const override { return layout_; }

  // The classes of its controls, as the layout lists them, each followed by
  // a blank.
  std::string ControlClasses() const {
    std::string classes;
    for (const classlib::TControl* control : Controls())
      classes += control->ClassName() + std::string(" ");
    return classes;
  }

 private:
  std::vector<classlib::TComponent*> objects_;
  std::string layout_;
};
