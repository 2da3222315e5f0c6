#include "platform/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mi {
namespace {

TEST(MatchesWildcard, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } const cases[] = {
      {"????0002*.rtf", "00050002.rtf", true},
      {"????0002*.rtf", "00050002Intro.RTF", true},
      {"????0002*.rtf", "0005002.rtf", false},
      {"????0002*.rtf", "00050003.rtf", false},
      {"0010*.txt", "00100003.txt", true},
      {"0010*.txt", "00100003.txt.bak", false},
      {"0010*.txt", "0010.txt", true},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.rtf", "a.rtfx", false},  // no short-name matches
      {"*", "", true},
      {"?", "", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"abc.*", "ABC", true},
      {"abc.*", "abcd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(ListsBefore, AscendingIgnoringCaseThenBytes) {
  std::vector<std::string> names = {"b.rtf", "A.rtf", "a.rtf", "_x", "00010002.rtf", "0001000a.rtf", "0001000B.rtf"};
  std::sort(names.begin(), names.end(), ListsBefore);
  EXPECT_EQ(names, (std::vector<std::string>{"00010002.rtf", "0001000a.rtf", "0001000B.rtf", "A.rtf", "a.rtf",
                                            "b.rtf", "_x"}));
}

TEST(SplitLast, FoldersAndRoots) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } const cases[] = {
      {"C:\\Shell\\Algebra\\Content\\0001*.rtf", "C:\\Shell\\Algebra\\Content", "0001*.rtf"},
      {"/home/ana/Shell/Algebra\\Content\\x", "/home/ana/Shell/Algebra\\Content", "x"},
      {"/home/ana/x", "/home/ana", "x"},
      {"C:\\x", "C:\\", "x"},
      {"/x", "/", "x"},
      {"x", "", "x"},
  };
  for (const auto& c : cases) {
    const SplitPath split = SplitLast(c.path);
    EXPECT_EQ(split.folder, c.folder) << c.path;
    EXPECT_EQ(split.name, c.name) << c.path;
  }
}

}  // namespace
}  // namespace mi
