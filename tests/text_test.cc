#include "platform/text.h"

#include <gtest/gtest.h>

namespace mi {
namespace {

TEST(ModuleListLineToText, Utf8AndAnsiLinesBecomeThePlatformsText) {
  EXPECT_EQ(ModuleListLineToText("Algebra"), "Algebra");
  // UTF-8 Géométrie, and the same saved in the ANSI code page: one name either way.
  EXPECT_EQ(ModuleListLineToText("G\xC3\xA9om\xC3\xA9trie"), "G\xC3\xA9om\xC3\xA9trie");
  EXPECT_EQ(ModuleListLineToText("G\xE9om\xE9trie"), "G\xC3\xA9om\xC3\xA9trie");
}

TEST(Utf16, BothWaysWithPairs) {
  const std::string text = "G\xC3\xA9om \xE6\x97\xA5\xF0\x9F\x98\x80";  // Géom 日😀
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16Le(text), false), text);
  EXPECT_EQ(Utf16ToUtf8(std::string("\xD8\x3D", 2), true), "\xEF\xBF\xBD");  // a lone surrogate
}

TEST(Windows1252ToUtf8, ConvertsALineSavedOnWindows) {
  EXPECT_EQ(Windows1252ToUtf8("G\xE9om\xE9trie"), "G\xC3\xA9om\xC3\xA9trie");
  EXPECT_EQ(Windows1252ToUtf8("\x80 5"), "\xE2\x82\xAC 5");  // euro sign
  EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81");          // unassigned: kept as its C1 control
}

TEST(ShownText, ControlCharactersAreShownAsTheirNumbers) {
  struct Case {
    std::string text;
    bool keep_line_breaks;
    const char* shown;
  } const cases[] = {
      {"plain \xC3\xA9t\xC3\xA9", false, "plain \xC3\xA9t\xC3\xA9"},  // UTF-8 is text, not control
      {"a\x1B[2Kb", false, "a\\x1B[2Kb"},
      {"col\tumn", false, "col\\x09umn"},
      {"two\nlines\r", false, "two\\x0Alines\\x0D"},
      {"two\nlines", true, "two\nlines"},
      {std::string("nul\0", 4), true, "nul\\x00"},
      {"del\x7F", false, "del\\x7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownText(c.text, c.keep_line_breaks), c.shown) << c.shown;
    EXPECT_EQ(HasControl(c.text), ShownText(c.text, false) != c.text) << c.shown;
  }
}

TEST(IsValidUtf8, RejectsMalformedSequences) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));          // cut short
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE9t\xE9"));
}

// Each well-formed sequence is one code point; a broken one is none, as long as the part of it
// that could still have begun a sequence, so that what follows it is read on its own.
TEST(DecodeUtf8, CodePointsAndTheLengthOfWhatIsBroken) {
  struct Case {
    std::string bytes;
    std::optional<char32_t> code;
    size_t length;
  } const cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE6\x97\xA5", 0x65E5, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", std::nullopt, 1},                // a continuation byte alone
      {"\xC0\xAF", std::nullopt, 1},            // overlong '/'
      {"\xE0\x80\x80", std::nullopt, 1},        // overlong NUL
      {"\xED\xA0\x80", std::nullopt, 1},        // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt, 1},    // past U+10FFFF
      {"\xE2\x82", std::nullopt, 2},            // cut short by the end
      {"\xE2\x82x", std::nullopt, 2},           // cut short by a letter
      {"\xF0\x9F\x98\"", std::nullopt, 3},      // cut short by a quotation mark
  };
  for (const auto& c : cases) {
    size_t length = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, 0, &length), c.code) << c.bytes;
    EXPECT_EQ(length, c.length) << c.bytes;
  }
  size_t length = 0;
  EXPECT_EQ(DecodeUtf8("ab\xC3\xA9", 2, &length), char32_t{0xE9});  // from inside the text
  EXPECT_EQ(length, 2u);
}

}  // namespace
}  // namespace mi
