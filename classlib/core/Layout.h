#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace classlib {

// A fault in a layout description, with the line it was found on.
class LayoutError final : public std::runtime_error {
 public:
  LayoutError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// The right-hand side of one property assignment.
struct LayoutValue {
  enum class Kind { Integer, String, Identifier, Set, StringList };
  Kind kind = Kind::Integer;
  long long integer = 0;           // Integer
  std::string text;                // String, Identifier
  std::vector<std::string> items;  // Set (identifiers), StringList (strings)
};

struct LayoutProperty {
  std::string name;  // may be dotted, as in Font.Height
  LayoutValue value;
  int line = 0;
};

struct LayoutObject {
  std::string name;
  std::string class_name;
  int line = 0;
  std::vector<LayoutProperty> properties;
  std::vector<LayoutObject> children;
};

// Reads a layout description: one object block, holding property assignments
// and nested object blocks.
//
//   object Form1: TForm1
//     Caption = 'Velkaro v1.0'     strings in single quotes, '' for a quote
//     Font.Style = [fsUnderline]   sets of identifiers
//     Lines.Strings = ('a' 'b')    lists of strings
//     object Button1: TButton
//       TabOrder = 2
//       OnClick = Button1Click     identifiers: values and handler names
//     end
//   end
//
// Throws LayoutError naming the line of the first fault.
LayoutObject ParseLayout(std::string_view text);

}  // namespace classlib
