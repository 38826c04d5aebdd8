#pragma once

// Text rules that every backend would otherwise apply on its own.

#include <string>
#include <string_view>

namespace classlib {

// Every line break written as `from` rewritten as `to`; everything else is
// kept byte for byte.
std::string ReplaceLineBreaks(std::string_view text, std::string_view from, std::string_view to);

// The text without the blanks (spaces and tabs) that pad it at either end.
std::string TrimBlanks(std::string_view text);

// An address as the desktop's shell completes one typed by hand: one with a
// scheme ("https://...", "mailto:...") stays as it is, any other is a web
// address ("www.host.example/x" becomes "http://www.host.example/x").
std::string CompleteAddress(std::string_view address);

}  // namespace classlib
