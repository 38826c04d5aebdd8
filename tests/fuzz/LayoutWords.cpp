// Prints the words of a layout that the classes declare, one a line as a
// fuzzer's dictionary has them: each class a layout may create and each
// property of each class. scripts/fuzz adds them to tests/fuzz/layout.dict's
// own, so that a class or a property added is one the fuzzers reach.

#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "classlib/core/Forms.h"

int main() {
  std::set<std::string> words;
  for (const std::string_view name : classlib::LayoutClasses()) words.emplace(name);
  for (const auto& [class_name, table] : classlib::LayoutPropertyTables())
    for (const classlib::PropertyRow* row : table->All()) words.emplace(row->name);
  for (const std::string& word : words) std::printf("\"%s\"\n", word.c_str());
  return 0;
}
