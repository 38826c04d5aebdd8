#pragma once

// A window with one object of each class that the layout reader makes, for
// the tests that prove a backend shows every kind of control and hears its
// input: a kind missing from a backend's table ends the start, naming its
// class, and each control whose class takes a click (has OnClick among its
// properties) has a handler that notes its class, so that a kind whose
// clicks never reach the core fails by name.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/core/Forms.h"

class TEveryKindForm final : public classlib::TForm {
 public:
  explicit TEveryKindForm(classlib::TComponent* owner) : TForm(owner) {
    Event("KindClicked", &TEveryKindForm::KindClicked);
    const std::vector<std::string_view> classes = classlib::LayoutClasses();
    objects_.resize(classes.size());
    layout_ = "object EveryKindForm: TEveryKindForm\n  Width = 400\n  Height = 300\n";
    for (std::size_t i = 0; i < classes.size(); ++i) {
      const std::string name = "Kind" + std::to_string(i + 1);
      Field(name, objects_[i]);
      layout_ += "  object " + name + ": " + std::string(classes[i]) + "\n";
      // Side by side, so that a click at one's middle is its own.
      if (Has(classes[i], "Left"))
        layout_ += "    Left = " + std::to_string(8 + 64 * static_cast<int>(i)) +
                   "\n    Top = 8\n    Width = 56\n    Height = 40\n";
      // Each that takes a click shows something to click at its middle: its
      // caption, or lines enough to fill it.
      if (TakesClicks(classes[i])) {
        if (Has(classes[i], "Caption")) layout_ += "    Caption = 'x'\n";
        for (const std::string_view lines : LinesOf(classes[i]))
          layout_ += "    " + std::string(lines) + " = ('x' 'x' 'x' 'x' 'x' 'x')\n";
        layout_ += "    OnClick = KindClicked\n";
      }
      layout_ += "  end\n";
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

  // The controls whose class takes a click, as the layout lists them.
  std::vector<classlib::TControl*> Clickable() const {
    std::vector<classlib::TControl*> clickable;
    for (classlib::TControl* control : Controls())
      if (TakesClicks(control->ClassName())) clickable.push_back(control);
    return clickable;
  }

  // The classes of the controls whose clicks have reached their handler, in
  // the order of the clicks, each followed by a blank.
  const std::string& Clicked() const { return clicked_; }
  // Runs after each click has been noted.
  std::function<void()> after_click;

 private:
  // The class's table of properties; null for a class the library lacks.
  static const classlib::PropertyTable* TableOf(std::string_view class_name) {
    for (const auto& [name, table] : classlib::LayoutPropertyTables())
      if (name == class_name) return table;
    return nullptr;
  }
  // Whether objects of the class take the property, as its table says.
  static bool Has(std::string_view class_name, std::string_view property) {
    const classlib::PropertyTable* table = TableOf(class_name);
    const classlib::PropertyRow* row = table ? table->Find(property) : nullptr;
    return row && row->set;
  }
  static bool TakesClicks(std::string_view class_name) { return Has(class_name, "OnClick"); }
  // The properties of the class that take a list of strings.
  static std::vector<std::string_view> LinesOf(std::string_view class_name) {
    std::vector<std::string_view> lines;
    if (const classlib::PropertyTable* table = TableOf(class_name))
      for (const classlib::PropertyRow* row : table->All())
        if (row->type == classlib::PropertyType::Lines) lines.push_back(row->name);
    return lines;
  }

  void KindClicked(classlib::TObject* sender) {
    clicked_ += sender->ClassName() + std::string(" ");
    if (after_click) after_click();
  }

  std::vector<classlib::TComponent*> objects_;
  std::string layout_;
  std::string clicked_;
};
