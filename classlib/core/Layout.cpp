/*
 * Turns layout text into a tree of LayoutObject in a single pass, by recursive descent. The Parser
 * holds one token of lookahead and pulls the next from the Lexer whenever it has consumed the
 * current one, so nothing is read twice. ParseObject calls itself for nested blocks and
 * ParseProperty for assignments. Both classes report a fault by throwing LayoutError, which
 * abandons the whole parse, so a caller gets a complete tree or none.
 */
#include "classlib/core/Layout.h"

#include <cctype>
#include <optional>

namespace classlib {

namespace {

struct Token {
  enum class Kind { Identifier, Integer, String, Symbol, End };
  Kind kind = Kind::End;
  // For a string this is the content, without the outer quotes and with doubled quotes already
  // reduced to one.
  std::string text;
  long long integer = 0;
  int line = 1;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  Token Next() {
    SkipBlanksAndComments();
    Token token;
    token.line = line_;
    // The default kind is End, so calling again at the end of the text keeps giving End.
    if (pos_ >= text_.size()) return token;
    const char c = text_[pos_];
    if (IsIdentifierStart(c)) {
      token.kind = Token::Kind::Identifier;
      while (pos_ < text_.size() && IsIdentifierPart(text_[pos_])) token.text += text_[pos_++];
    } else if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) {
      token.kind = Token::Kind::Integer;
      token.text += text_[pos_++];
      while (pos_ < text_.size() && IsDigit(text_[pos_])) token.text += text_[pos_++];
      // The limit counts the minus sign too, and twelve characters always fit a long long, so
      // stoll can't overflow. "-99999999999" passes; one more digit throws.
      if (token.text.size() > 12) throw LayoutError(line_, "number too large: " + token.text);
      token.integer = std::stoll(token.text);
    } else if (c == '\'') {
      token.kind = Token::Kind::String;
      token.text = ReadString();
    } else if (std::string_view("=:[](),").find(c) != std::string_view::npos) {
      token.kind = Token::Kind::Symbol;
      token.text = std::string(1, c);
      ++pos_;
    } else {
      throw LayoutError(line_, "unexpected character '" + std::string(1, c) + "'");
    }
    return token;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
  // The dot makes a dotted name such as Font.Height one token; it can't start a name.
  static bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c) || c == '.'; }

  // A comment is skipped up to its newline, not past it, so that the newline branch still counts
  // the line.
  void SkipBlanksAndComments() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  // A string runs from one quote to the next on the same line; two quotes in a
  // row stand for one.
  std::string ReadString() {
    const int start_line = line_;
    std::string value;
    ++pos_;
    while (true) {
      if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
        throw LayoutError(start_line, "string not closed before the end of the line");
      const char c = text_[pos_++];
      if (c != '\'') {
        value += c;
      } else if (pos_ < text_.size() && text_[pos_] == '\'') {
        value += '\'';
        ++pos_;
      } else {
        if (!IsValidUtf8(value)) throw LayoutError(start_line, "string is not valid UTF-8");
        return value;
      }
    }
  }

  // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above
  // U+10FFFF.
  static bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      const auto lead = static_cast<unsigned char>(s[i]);
      std::size_t length = 1;
      // The range the second byte must fall in; the others are 80..BF.
      unsigned char low = 0x80;
      unsigned char high = 0xBF;
      if (lead < 0x80) {
        length = 1;
      } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // surrogates D800..DFFF
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
      } else {
        // Reached by a stray continuation byte (80..BF), by C0 and C1, which could only start
        // overlong forms, and by F5 and above.
        return false;
      }
      // A sequence cut off by the end of the string is refused before its missing bytes are read.
      if (i + length > s.size()) return false;
      for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(s[i + k]);
        if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return false;
      }
      i += length;
    }
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  // Loads the first token, as every parse method expects current_ to be the token it starts on. A
  // bad first character therefore throws from here.
  explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

  LayoutObject ParseDocument() {
    if (current_.kind == Token::Kind::End) throw LayoutError(current_.line, "the layout is empty");
    LayoutObject root = ParseObject();
    if (current_.kind != Token::Kind::End)
      throw LayoutError(current_.line,
                        "'" + current_.text + "' after the end of the outermost object");
    return root;
  }

 private:
  void Advance() { current_ = lexer_.Next(); }

  // Keywords reach the parser as plain identifiers and are matched by exact case, so "End" doesn't
  // close an object.
  bool IsKeyword(const char* word) const {
    return current_.kind == Token::Kind::Identifier && current_.text == word;
  }

  bool IsSymbol(char symbol) const {
    return current_.kind == Token::Kind::Symbol && current_.text[0] == symbol;
  }

  // Never returning is what lets ParseValue end with a call to this and no return statement.
  [[noreturn]] void Fail(const std::string& expected) const {
    const std::string found =
        current_.kind == Token::Kind::End ? "the end of the layout" : "'" + current_.text + "'";
    throw LayoutError(current_.line, "expected " + expected + ", found " + found);
  }

  std::string ExpectIdentifier(const std::string& what) {
    if (current_.kind != Token::Kind::Identifier) Fail(what);
    std::string text = current_.text;
    Advance();
    return text;
  }

  void ExpectSymbol(char symbol) {
    if (!IsSymbol(symbol)) Fail(std::string("'") + symbol + "'");
    Advance();
  }

  // Objects nest no deeper than this: a form holds its controls, and a
  // layout that goes on nesting is broken, not a reason to run out of stack.
  static constexpr int kMaxDepth = 16;

  LayoutObject ParseObject(int depth = 1) {
    // The outermost object has depth 1, so sixteen levels are accepted and the seventeenth throws
    // before it recurses further.
    if (depth > kMaxDepth)
      throw LayoutError(current_.line,
                        "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
    LayoutObject object;
    object.line = current_.line;
    if (!IsKeyword("object")) Fail("'object'");
    Advance();
    object.name = ExpectIdentifier("an object name");
    ExpectSymbol(':');
    object.class_name = ExpectIdentifier("a class name");
    while (!IsKeyword("end")) {
      // Names the line where the unclosed object began, which helps more than the end of the text
      // would.
      if (current_.kind == Token::Kind::End)
        throw LayoutError(object.line, "'object " + object.name + "' has no matching 'end'");
      if (IsKeyword("object")) {
        // Children and properties go to separate lists, each in source order; how the two were
        // interleaved is not kept.
        object.children.push_back(ParseObject(depth + 1));
      } else {
        object.properties.push_back(ParseProperty());
      }
    }
    Advance();
    return object;
  }

  // Line breaks don't end a property, as the lexer skips them like blanks: "Left = 1 Top = 2" on
  // one line gives two properties.
  LayoutProperty ParseProperty() {
    LayoutProperty property;
    property.line = current_.line;
    property.name = ExpectIdentifier("a property name, 'object' or 'end'");
    ExpectSymbol('=');
    property.value = ParseValue();
    return property;
  }

  LayoutValue ParseValue() {
    LayoutValue value;
    switch (current_.kind) {
      case Token::Kind::Integer:
        value.kind = LayoutValue::Kind::Integer;
        value.integer = current_.integer;
        Advance();
        return value;
      case Token::Kind::String:
        value.kind = LayoutValue::Kind::String;
        value.text = current_.text;
        Advance();
        return value;
      case Token::Kind::Identifier:
        // Without this, a property with its value left out would take the following "end" or
        // "object" as the value, and the error would surface far from its cause.
        if (IsKeyword("end") || IsKeyword("object")) Fail("a value");
        value.kind = LayoutValue::Kind::Identifier;
        value.text = current_.text;
        Advance();
        return value;
      default:
        break;
    }
    if (IsSymbol('[')) {
      value.kind = LayoutValue::Kind::Set;
      Advance();
      while (!IsSymbol(']')) {
        // A comma is required before every item but the first, so [] is an empty set, while
        // [fsBold fsItalic] and [fsBold,] both throw.
        if (!value.items.empty()) ExpectSymbol(',');
        value.items.push_back(ExpectIdentifier("an identifier or ']'"));
      }
      Advance();
      return value;
    }
    if (IsSymbol('(')) {
      value.kind = LayoutValue::Kind::StringList;
      Advance();
      while (!IsSymbol(')')) {
        // Items have no commas between them, but need a blank or line break: ('a' 'b') holds two
        // strings, ('a''b') a single one with a quote inside.
        if (current_.kind != Token::Kind::String) Fail("a string or ')'");
        value.items.push_back(current_.text);
        Advance();
      }
      Advance();
      return value;
    }
    Fail("a value");
  }

  Lexer lexer_;
  Token current_;
};

}  // namespace

// The lexer only views the text, which must stay alive during the call; the returned tree owns
// copies of its strings.
LayoutObject ParseLayout(std::string_view text) { return Parser(text).ParseDocument(); }

}  // namespace classlib
