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

TEST(IsValidUtf8, RejectsMalformedSequences) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));          // cut short
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE9t\xE9"));
}

}  // namespace
}  // namespace mi
