#include "platform/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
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

// Letter case is ignored for the letters of every European alphabet, not for ASCII alone.
TEST(EqualsNoCase, EveryLetter) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } const cases[] = {
      {"Algebra", "ALGEBRA", true},
      {"\xC3\xA1lgebra", "\xC3\x81LGEBRA", true},                  // álgebra, ÁLGEBRA
      {"\xC5\x81ukasz", "\xC5\x82UKASZ", true},                    // Łukasz, łUKASZ
      {"\xC5\x91r", "\xC5\x90R", true},                            // őr, ŐR
      {"\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", "\xCE\xA9\xCE\x9C\xCE\x88\xCE\x93\xCE\x91", true},  // Ωμέγα
      {"\xD0\x9C\xD0\xBE\xD0\xB4\xD1\x83\xD0\xBB\xD1\x8C", "\xD0\xBC\xD0\x9E\xD0\x94\xD0\xA3\xD0\x9B\xD0\xAC", true},  // Модуль
      {"\xC3\xA1", "a", false},
      {"\xC3\xA1", "\xC3\xA0", false},                               // á, à
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", true},          // 日本
      {"\xE9t\xE9", "\xC9T\xC9", false},  // not UTF-8: its ASCII letters alone
      {"\xE9t\xE9", "\xE9T\xE9", true},
      // Longer than eight bytes, which are compared a word at a time while they are ASCII.
      {"00010002.RTF", "00010002.rtf", true},
      {"Module page.rtf", "MODULE PAGE.RTF", true},
      {"00010002.rtf", "00010002.txt", false},
      {"00010002.rtf", "00020002.rtf", false},
      {"Abcdefgh\xC3\xA1", "ABCDEFGH\xC3\x81", true},
      {"\xC3\xA1lgebra module", "\xC3\x81LGEBRA MODULE", true},
      {"abcdefg[", "ABCDEFG{", false},  // 0x20 apart, but not letters
      {"abcdefg@x", "ABCDEFG`X", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << c.a << " ~ " << c.b;
    // Names taken for one share one hash, so that a set ignoring letter case finds either.
    if (c.equal) {
      EXPECT_EQ(HashNoCase(c.a), HashNoCase(c.b)) << c.a << " ~ " << c.b;
    }
  }
  EXPECT_EQ(FoldedName("\xC3\xA1lgebra"), FoldedName("\xC3\x81LGEBRA"));
  std::vector<std::string> names = {"\xC3\xA9tude", "Zeta", "\xC3\x89TUDE2", "alpha"};
  std::sort(names.begin(), names.end(), ListsBefore);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Zeta", "\xC3\xA9tude", "\xC3\x89TUDE2"}));
}

// Every ASCII byte at every place of a word read eight bytes at a time: a name hashes as its
// upper case does, and names that differ in upper case hash apart.
TEST(HashNoCase, FoldsExactlyTheAsciiLetters) {
  for (size_t place : {0, 5, 7, 8, 12, 16, 19}) {
    std::set<std::string> folded;
    std::set<size_t> hashes;
    for (int c = 1; c < 128; ++c) {
      std::string name = "module page name";
      name.resize(20, 'q');
      name[place] = static_cast<char>(c);
      EXPECT_EQ(HashNoCase(name), HashNoCase(FoldedName(name))) << name;
      folded.insert(FoldedName(name));
      hashes.insert(HashNoCase(name));
    }
    EXPECT_EQ(hashes.size(), folded.size()) << "place " << place;
  }
  EXPECT_NE(HashNoCase("00010002.rtf"), HashNoCase("00010002.rtf "));
  EXPECT_NE(HashNoCase(""), HashNoCase(std::string(1, '\0')));
}

// Every pair of ASCII bytes at every place of a word compared eight bytes at a time: equal
// exactly where their upper cases are.
TEST(EqualsNoCase, EveryAsciiPairAtEveryPlace) {
  for (size_t place : {0, 3, 7, 8, 11}) {
    for (int c = 1; c < 128; ++c) {
      for (int d = 1; d < 128; ++d) {
        std::string a = "module page name", b = a;
        a[place] = static_cast<char>(c);
        b[place] = static_cast<char>(d);
        EXPECT_EQ(EqualsNoCase(a, b), FoldedName(a) == FoldedName(b)) << c << " " << d << " at " << place;
      }
    }
  }
}

TEST(PathComponents, RootsDrivesAndShares) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(PathComponents("C:\\Shell\\Algebra"), (Parts{"C:", "Shell", "Algebra"}));
  EXPECT_EQ(PathComponents("/home/ana//Shell/"), (Parts{"", "home", "ana", "Shell"}));
  EXPECT_EQ(PathComponents("\\\\server\\share\\Shell\\"), (Parts{"\\\\server\\share", "Shell"}));
  EXPECT_EQ(PathComponents("//server/share/Shell"), (Parts{"\\\\server\\share", "Shell"}));
  EXPECT_EQ(PathComponents("\\\\server\\share"), (Parts{"\\\\server\\share"}));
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

// The program's own folder, whichever form of its path the system (or Wine) gives.
TEST(FolderOfWindowsProgram, EveryFormOfThePath) {
  struct Case {
    const char* program;
    const char* folder;
  } const cases[] = {
      {"C:\\Packages\\Algebra 4\\module-installer.exe", "C:\\Packages\\Algebra 4"},
      {"C:\\module-installer.exe", "C:\\"},
      {"\\\\fileserver\\packages\\Algebra 4\\module-installer.exe", "\\\\fileserver\\packages\\Algebra 4"},
      {"\\\\fileserver\\packages\\module-installer.exe", "\\\\fileserver\\packages"},
      // Wine, started from a network folder.
      {"UNC\\fileserver\\packages\\Algebra 4\\module-installer.exe", "\\\\fileserver\\packages\\Algebra 4"},
      {"unc\\fileserver\\packages\\module-installer.exe", "\\\\fileserver\\packages"},
      {"\\\\?\\UNC\\fileserver\\packages\\Algebra 4\\module-installer.exe", "\\\\fileserver\\packages\\Algebra 4"},
      {"\\??\\UNC\\fileserver\\packages\\Algebra 4\\module-installer.exe", "\\\\fileserver\\packages\\Algebra 4"},
      {"\\\\?\\C:\\Packages\\Algebra 4\\module-installer.exe", "C:\\Packages\\Algebra 4"},
      {"\\\\?\\C:\\module-installer.exe", "C:\\"},
      {"\\??\\D:\\Pkg\\module-installer.exe", "D:\\Pkg"},
      // Short names stay as given: the file system resolves them to the long ones.
      {"C:\\PACKAG~1\\ALGEBR~1\\MODULE~1.EXE", "C:\\PACKAG~1\\ALGEBR~1"},
      // A folder whose name begins with "UNC" is no network path.
      {"C:\\UNC\\module-installer.exe", "C:\\UNC"},
      {"\\\\?\\Volume{12345678-1234-1234-1234-123456789abc}\\Pkg\\m.exe",
       "\\\\?\\Volume{12345678-1234-1234-1234-123456789abc}\\Pkg"},
      {"module-installer.exe", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOfWindowsProgram(c.program), c.folder) << c.program;
}

}  // namespace
}  // namespace mi
