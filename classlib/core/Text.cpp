#include "classlib/core/Text.h"

namespace classlib {

std::string ReplaceLineBreaks(std::string_view text, std::string_view from, std::string_view to) {
  if (from == to || from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  std::size_t start = 0;
  for (std::size_t found = text.find(from); found != std::string_view::npos;
       found = text.find(from, start)) {
    result.append(text, start, found - start);
    result.append(to);
    start = found + from.size();
  }
  result.append(text, start, std::string_view::npos);
  return result;
}

std::string TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A scheme is a letter followed by letters, digits, '+', '-' or '.', then a
// colon. One letter alone is a drive ("C:\..."), not a scheme.
bool HasScheme(std::string_view address) {
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(address[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = address[i];
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
      return false;
  }
  // "host:8080/x" has a port, not a scheme: a scheme is followed by no digit.
  return colon + 1 >= address.size() || !(address[colon + 1] >= '0' && address[colon + 1] <= '9');
}

}  // namespace

std::string CompleteAddress(std::string_view address) {
  if (address.empty() || HasScheme(address)) return std::string(address);
  return "http://" + std::string(address);
}

}  // namespace classlib
