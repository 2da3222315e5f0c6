// A strict JSON reader for the tests: the installer's JSON output read back into a small tree,
// refused with the place and reason of the first thing RFC 8259 does not allow (a trailing
// comma, a raw control character, a bad escape, a lone surrogate, bytes that are not UTF-8,
// a number with a leading zero, a key given twice, anything after the document).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace mi::testing {

struct JsonValue {
  // kAbsent: what indexing gives for a key or an element that is not there.
  enum Kind { kAbsent, kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = kAbsent;
  bool boolean = false;
  double number = 0;
  std::string number_text;  // the number as written
  std::string string;       // UTF-8, escapes resolved
  std::vector<JsonValue> array;
  std::vector<std::pair<std::string, JsonValue>> object;  // in the document's order

  const JsonValue& operator[](std::string_view key) const {
    for (const auto& [name, value] : object) {
      if (name == key) return value;
    }
    return Absent();
  }
  const JsonValue& operator[](size_t index) const { return index < array.size() ? array[index] : Absent(); }

  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& member : object) keys.push_back(member.first);
    return keys;
  }
  bool IsNull() const { return kind == kNull; }
  bool IsString(std::string_view text) const { return kind == kString && string == text; }
  bool IsInt(long long n) const { return kind == kNumber && number_text == std::to_string(n); }

 private:
  static const JsonValue& Absent() {
    static const JsonValue absent;
    return absent;
  }
};

namespace json_detail {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document(std::string* error) {
    JsonValue value;
    SkipSpace();
    if (ParseValue(value, 0)) {
      SkipSpace();
      if (pos_ != text_.size()) Fail("text after the document");
    }
    if (!error_.empty()) {
      if (error) *error = error_ + " at byte " + std::to_string(failed_at_);
      return std::nullopt;
    }
    return value;
  }

 private:
  static constexpr int kMaxDepth = 256;

  bool Fail(const char* reason) {
    if (error_.empty()) error_ = reason, failed_at_ = pos_;
    return false;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++pos_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return Fail("not a JSON value");
    pos_ += word.size();
    return true;
  }

  bool ParseValue(JsonValue& value, int depth) {
    if (depth > kMaxDepth) return Fail("nested too deeply");
    switch (Peek()) {
      case '{': return ParseObject(value, depth);
      case '[': return ParseArray(value, depth);
      case '"': value.kind = JsonValue::kString; return ParseString(value.string);
      case 't': value.kind = JsonValue::kBool, value.boolean = true; return Literal("true");
      case 'f': value.kind = JsonValue::kBool, value.boolean = false; return Literal("false");
      case 'n': value.kind = JsonValue::kNull; return Literal("null");
      default: return ParseNumber(value);
    }
  }

  // What stands between an object's or an array's brackets, from its opening one to `close`:
  // none or more of what `element` reads, with commas between them; `expected` where something
  // else follows one of them.
  template <typename Element>
  bool Elements(char close, const char* expected, Element element) {
    ++pos_;
    SkipSpace();
    if (Peek() == close) return ++pos_, true;
    for (;;) {
      if (!element()) return false;
      SkipSpace();
      if (Peek() == close) return ++pos_, true;
      if (Peek() != ',') return Fail(expected);
      ++pos_;
      SkipSpace();
    }
  }

  bool ParseObject(JsonValue& value, int depth) {
    value.kind = JsonValue::kObject;
    return Elements('}', "expected ',' or '}'", [&] {
      if (Peek() != '"') return Fail("expected a key");
      std::string key;
      if (!ParseString(key)) return false;
      for (const auto& member : value.object) {
        if (member.first == key) return Fail("a key given twice");
      }
      SkipSpace();
      if (Peek() != ':') return Fail("expected ':'");
      ++pos_;
      SkipSpace();
      JsonValue member;
      if (!ParseValue(member, depth + 1)) return false;
      value.object.emplace_back(std::move(key), std::move(member));
      return true;
    });
  }

  bool ParseArray(JsonValue& value, int depth) {
    value.kind = JsonValue::kArray;
    return Elements(']', "expected ',' or ']'", [&] {
      JsonValue element;
      if (!ParseValue(element, depth + 1)) return false;
      value.array.push_back(std::move(element));
      return true;
    });
  }

  bool Digits() {
    const size_t start = pos_;
    while (Peek() >= '0' && Peek() <= '9') ++pos_;
    return pos_ > start || Fail("expected a digit");
  }

  bool ParseNumber(JsonValue& value) {
    const size_t start = pos_;
    if (Peek() == '-') ++pos_;
    if (Peek() == '0') {
      ++pos_;
      if (Peek() >= '0' && Peek() <= '9') return Fail("a number with a leading zero");
    } else if (Peek() < '1' || Peek() > '9') {
      return Fail("not a JSON value");
    } else {
      Digits();
    }
    if (Peek() == '.') {
      ++pos_;
      if (!Digits()) return false;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (!Digits()) return false;
    }
    value.kind = JsonValue::kNumber;
    value.number_text = std::string(text_.substr(start, pos_ - start));
    value.number = std::strtod(value.number_text.c_str(), nullptr);
    return true;
  }

  bool Hex4(char32_t* code) {
    *code = 0;
    for (int k = 0; k < 4; ++k, ++pos_) {
      const char c = Peek();
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return Fail("a \\u escape without four hex digits");
      *code = (*code << 4) | static_cast<char32_t>(digit);
    }
    return true;
  }

  bool Escape(std::string& out) {
    ++pos_;  // the backslash
    const char c = Peek();
    ++pos_;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: --pos_; return Fail("an unknown escape");
    }
    char32_t code = 0;
    if (!Hex4(&code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return Fail("a low surrogate with no high one before it");
    if (code >= 0xD800 && code <= 0xDBFF) {
      char32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") return Fail("a high surrogate with no low one after it");
      pos_ += 2;
      if (!Hex4(&low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return Fail("a high surrogate with no low one after it");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
  }

  // One UTF-8 sequence, checked as RFC 3629 has it (no overlong form, surrogate or code past
  // U+10FFFF), copied to `out`.
  bool Utf8Sequence(std::string& out) {
    size_t length = 0;
    if (!DecodeUtf8(text_, pos_, &length)) {
      return Fail(pos_ + length >= text_.size() ? "a UTF-8 sequence cut short" : "a byte that is not UTF-8");
    }
    out += text_.substr(pos_, length);
    pos_ += length;
    return true;
  }

  bool ParseString(std::string& out) {
    ++pos_;  // the opening quotation mark
    for (;;) {
      if (AtEnd()) return Fail("a string with no closing quotation mark");
      const auto c = static_cast<unsigned char>(Peek());
      if (c == '"') return ++pos_, true;
      if (c < 0x20) return Fail("a control character in a string");
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else if (c >= 0x80) {
        if (!Utf8Sequence(out)) return false;
      } else {
        out += static_cast<char>(c);
        ++pos_;
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
  size_t failed_at_ = 0;
};

}  // namespace json_detail

// The JSON document that is the whole of `text` (white space around it allowed); nothing where
// it is not valid JSON, with the reason and the byte in `*error`.
inline std::optional<JsonValue> ParseJson(std::string_view text, std::string* error = nullptr) {
  return json_detail::Parser(text).Document(error);
}

}  // namespace mi::testing
