/*
 * Checks that registry export text can be read, edited and put back without disturbing the rest of
 * it. Parse takes the text, Get looks up a value by key and name, SetString changes it, and Text
 * gives the result to compare. Capture has to come before SetString, because Restore uses what it
 * returned to bring the earlier text back.
 */
#include "platform/reg_file.h"

#include <gtest/gtest.h>

namespace mi {
namespace {

// The same key stands again under HKEY_LOCAL_MACHINE with another path, so a reader that ignored
// the root could return "elsewhere". The blob runs over two lines, and @ is the key's unnamed
// value.
const char kExport[] =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "; written by the shell\n"
    "[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"
    "\"path\"=\"/home/ana/Shell/\"\n"
    "\"Quoted \\\"name\\\"\"=\"C:\\\\Shell\\\\\"\n"
    "\"count\"=dword:0000000a\n"
    "\"blob\"=hex:01,02,\\\n"
    "  03,04\n"
    "@=\"default\"\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Velquin\\Velquin_Package]\n"
    "\"path\"=\"elsewhere\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package\\Algebra]\n"
    "\"TotalMods\"=\"4\"\n";

constexpr char kShell[] = "Software\\Velquin\\Velquin_Package";

TEST(RegFile, ReadsValuesOfEveryType) {
  const RegFile file = RegFile::Parse(kExport);
  auto path = file.Get(kShell, "path");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->type, ValueType::kString);
  EXPECT_EQ(path->text, "/home/ana/Shell/");
  // Key and value names are found whatever their case.
  EXPECT_EQ(file.Get("software\\velquin\\VELQUIN_PACKAGE", "PATH")->text, "/home/ana/Shell/");
  EXPECT_EQ(file.Get(kShell, "Quoted \"name\"")->text, "C:\\Shell\\");
  // Values that are not strings are still found, with type kOther, and so differ from a missing
  // one.
  EXPECT_EQ(file.Get(kShell, "count")->type, ValueType::kOther);
  EXPECT_EQ(file.Get(kShell, "blob")->type, ValueType::kOther);
  EXPECT_EQ(file.Get(kShell, "")->text, "default");
  EXPECT_EQ(file.Get(std::string(kShell) + "\\Algebra", "TotalMods")->text, "4");
  EXPECT_FALSE(file.Get(kShell, "missing"));
  // Only the start of longer keys in the text; it has no section of its own, so nothing is found.
  EXPECT_FALSE(file.Get("Software\\Velquin", "path"));
}

TEST(RegFile, ChangingAValueKeepsEverythingElse) {
  RegFile file = RegFile::Parse(kExport);
  // Written in another case than in the file: the existing line must change, with its spelling
  // kept, and no second key may appear.
  file.SetString(std::string(kShell) + "\\ALGEBRA", "totalmods", "5");
  std::string expected = kExport;
  // 15 is the length of the old line without its break: 11 for the quoted name, 1 for the equals
  // sign and 3 for the quoted digit.
  expected.replace(expected.find("\"TotalMods\"=\"4\""), 15, "\"TotalMods\"=\"5\"");
  EXPECT_EQ(file.Text(), expected);
}

TEST(RegFile, AddsValuesAndKeys) {
  RegFile file = RegFile::Parse(kExport);
  file.SetString(kShell, "new", "a\\b \"c\"");
  file.SetString(std::string(kShell) + "\\Geometry", "TotalMods", "2");
  const RegFile again = RegFile::Parse(file.Text());
  EXPECT_EQ(again.Get(kShell, "new")->text, "a\\b \"c\"");
  EXPECT_EQ(again.Get(std::string(kShell) + "\\Geometry", "TotalMods")->text, "2");
  EXPECT_EQ(again.Get(kShell, "blob")->type, ValueType::kOther);
  // The new value goes right after the last one of its section, before the blank line, with
  // backslashes and quotes escaped.
  EXPECT_NE(file.Text().find("@=\"default\"\n\"new\"=\"a\\\\b \\\"c\\\"\"\n"), std::string::npos) << file.Text();
}

TEST(RegFile, StartsAnEmptyFileWithTheHeader) {
  RegFile file = RegFile::Parse("");
  file.SetString(kShell, "path", "/s/");
  EXPECT_EQ(file.Text(),
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"
            "\"path\"=\"/s/\"\n");
}

TEST(RegFile, KeepsWindowsLineBreaksAndHonoursDeletions) {
  RegFile file = RegFile::Parse(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"a\"=\"1\"\r\n"
      "\"a\"=-\r\n");
  // The later line with a bare minus deletes the value set just above it.
  EXPECT_FALSE(file.Get("Software\\X", "a"));
  file.SetString("Software\\X", "b", "2");
  EXPECT_EQ(file.Text().find("\n\"b\"=\"2\"\r\n") != std::string::npos, true) << file.Text();
  // With \r\n breaks even a blank line has \r between two \n, so \n\n would show a bare break that
  // was added.
  EXPECT_EQ(file.Text().find("\n\n"), std::string::npos);
}

}  // namespace
}  // namespace mi

namespace mi {
namespace {

// In these cases SetString adds a section, adds a line, replaces a string, follows a last line
// without a break, or replaces a dword. Restore has to undo each to the exact byte.
TEST(RegFile, RestoreAfterCaptureGivesBackTheSameText) {
  const std::string key = std::string(kShell) + "\\Algebra";
  struct Case {
    const char* name;
    std::string text;
    std::string key;
  } const cases[] = {
      {"new key", kExport, std::string(kShell) + "\\Geometry"},
      {"new value in an existing key", kExport, kShell},
      {"changed value", kExport, key},
      {"no final line break", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"a\"=\"1\"", "Software\\X\\Y"},
      {"value of another type", "[HKEY_CURRENT_USER\\Software\\X]\n\"TotalMods\"=dword:00000003\n", "Software\\X"},
  };
  for (const auto& c : cases) {
    RegFile file = RegFile::Parse(c.text);
    const std::string capture = file.Capture(c.key, "TotalMods");
    file.SetString(c.key, "TotalMods", "9");
    ASSERT_EQ(RegFile::Parse(file.Text()).Get(c.key, "TotalMods")->text, "9") << c.name;
    // The capture is plain text and is applied to a newly parsed file, so it cannot depend on the
    // object it came from.
    RegFile reread = RegFile::Parse(file.Text());
    reread.Restore(c.key, "TotalMods", capture);
    EXPECT_EQ(reread.Text(), c.text) << c.name;
    reread.Restore(c.key, "TotalMods", capture);  // a second time changes nothing
    EXPECT_EQ(reread.Text(), c.text) << c.name;
  }
}

// A value given twice in a hand-edited file: the one read is the one written, and the capture
// taken before puts the file back as it was.
TEST(RegFile, WritesTheValueItReadsOfOneGivenTwice) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package\\Algebra]\n"
      "\"TotalMods\"=\"3\"\n"
      "\"TotalMods\"=\"4\"\n";
  RegFile file = RegFile::Parse(text);
  const std::string key = std::string(kShell) + "\\Algebra";
  // The last of the two lines counts, so SetString has to change that one. If it changed the
  // first, Get would still give 4.
  EXPECT_EQ(file.Get(key, "TotalMods")->text, "4");
  const std::string capture = file.Capture(key, "TotalMods");
  file.SetString(key, "TotalMods", "5");
  EXPECT_EQ(file.Get(key, "TotalMods")->text, "5");
  EXPECT_NE(file.Text().find("\"TotalMods\"=\"3\"\n\"TotalMods\"=\"5\""), std::string::npos) << file.Text();
  file.Restore(key, "TotalMods", capture);
  EXPECT_EQ(file.Text(), text);
}

}  // namespace
}  // namespace mi
