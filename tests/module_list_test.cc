/*
 * Feeds ParseModuleList whole lists as bytes and checks the records it reads or the message with
 * which it refuses them. A record is five lines: the course's name, three numbers and a total kept
 * as text. The tests go from the number parser to the shapes of list accepted, the errors with
 * their line numbers, and then the encodings, for which Utf16 turns one UTF-8 list into its UTF-16
 * variants. Refusal gives the message alone, for the tests that expect a list to be refused.
 */
#include "modulelist/module_list.h"
#include "platform/text.h"

#include <gtest/gtest.h>

namespace mi {
namespace {

// UTF-8 text as UTF-16, big-endian or little-endian, with its byte order mark or without.
std::string Utf16(const std::string& text, bool big, bool mark) {
  // The mark is U+FEFF in the byte order of the text: FE FF for big-endian, FF FE for
  // little-endian.
  std::string le = Utf8ToUtf16Le(text), out = !mark ? "" : big ? "\xFE\xFF" : "\xFF\xFE";
  // Goes two bytes at a time and swaps each pair for big-endian: "A" is 41 00 in le and becomes 00
  // 41.
  for (size_t i = 0; i + 1 < le.size(); i += 2) out += big ? std::string{le[i + 1], le[i]} : le.substr(i, 2);
  return out;
}

// The message with which the list /pkg/info.txt holding `bytes` is refused; nothing where it is
// read.
std::optional<std::string> Refusal(const std::string& bytes) {
  // The path is fixed because the tests look for it at the start of the message.
  auto records = ParseModuleList(bytes, "/pkg/info.txt");
  if (records.ok()) return std::nullopt;
  return records.error().Message();
}

// Blanks around a number are dropped, but not blanks within it. The rows on either side of -32768
// and 32767 show that a value out of range is refused and not wrapped round: 32768 gives nothing,
// not -32768.
TEST(ParseInt16, Table) {
  struct Case {
    const char* text;
    std::optional<int16_t> value;
  } const cases[] = {
      {"0", 0},          {"12", 12},        {" 12\t", 12},     {"+7", 7},       {"-32768", -32768},
      {"32767", 32767},  {"32768", {}},     {"-32769", {}},    {"", {}},        {" ", {}},
      {"1.5", {}},       {"12a", {}},       {"a12", {}},       {"1 2", {}},     {"+-1", {}},
      {"0x10", {}},      {"99999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt16(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseModuleList, RecordsInFileOrder) {
  // The first record ends its lines with CR LF and the second with LF alone, so one list may mix
  // the two.
  const std::string list =
      "Algebra\r\n1\r\n2\r\n3\r\n4\r\n"
      "Geometry\n 5 \n-1\n2\nfive\n";
  auto records = ParseModuleList(list, "info.txt");
  ASSERT_TRUE(records.ok()) << records.error().Message();
  ASSERT_EQ(records.value().size(), 2u);
  const ModuleRecord& a = records.value()[0];
  EXPECT_EQ(a.CourseName, "Algebra");
  EXPECT_EQ(a.NewFirstPage, 1);
  EXPECT_EQ(a.ProceedingModuleNum, 2);
  EXPECT_EQ(a.NewPageCount, 3);
  EXPECT_EQ(a.TotalMods, "4");
  EXPECT_EQ(a.FirstLine, 1);
  const ModuleRecord& b = records.value()[1];
  EXPECT_EQ(b.CourseName, "Geometry");
  // Read from " 5 ": numbers lose the blanks around them.
  EXPECT_EQ(b.NewFirstPage, 5);
  EXPECT_EQ(b.ProceedingModuleNum, -1);
  // TotalMods stays text, so a word is no error at this stage.
  EXPECT_EQ(b.TotalMods, "five");
  EXPECT_EQ(b.FirstLine, 6);
}

TEST(ParseModuleList, ShapesThatAreAccepted) {
  struct Case {
    const char* name;
    std::string list;
    size_t records;
    // Null for the lists that hold no record, where there is no last one to look at.
    const char* total_mods;  // of the last record
  } const cases[] = {
      {"empty file", "", 0, nullptr},
      {"only empty lines", "\r\n\r\n", 0, nullptr},
      {"no final line break", "A\r\n1\r\n2\r\n3\r\n4", 1, "4"},
      {"empty lines after the last record", "A\n1\n2\n3\n4\n\n\n", 1, "4"},
      {"ten lines", "A\n1\n2\n3\n4\nB\n1\n2\n3\n5\n", 2, "5"},
      {"byte order mark", "\xEF\xBB\xBF" "A\n1\n2\n3\n4\n", 1, "4"},
      {"text kept as it is", "A\n1\n2\n3\n 4 \n", 1, " 4 "},
      {"empty last field", "A\n1\n2\n3\n\n", 1, ""},
  };
  for (const auto& c : cases) {
    auto records = ParseModuleList(c.list, "info.txt");
    ASSERT_TRUE(records.ok()) << c.name << ": " << records.error().Message();
    ASSERT_EQ(records.value().size(), c.records) << c.name;
    // Also keeps back() from being called on an empty vector, which is undefined.
    if (c.total_mods) {
      EXPECT_EQ(records.value().back().TotalMods, c.total_mods) << c.name;
    }
  }
  // The table looks only at the last field, so it would miss a mark left at the front of the first
  // name, which is where it would end up.
  EXPECT_EQ(ParseModuleList("\xEF\xBB\xBF" "A\n1\n2\n3\n4\n", "i").value()[0].CourseName, "A");
}

TEST(ParseModuleList, ErrorsNameTheLineAndWhatItHolds) {
  // The expected text is a fragment, long enough to fix the line's number, what that line is for
  // and what it was found to hold. The row with a NUL gives its length, 11, or the string would
  // end at that byte.
  struct Case {
    const char* name;
    std::string list;
    const char* expected;  // in the message
  } const cases[] = {
      {"record cut short", "A\n1\n2\n3\n4\nB\n1\n2\n", "the record that starts on line 6 is cut short: it has 3 of its 5 lines"},
      {"one stray line", "A\n1\n2\n3\n4\nx\n", "starts on line 6 is cut short"},
      {"not a number", "A\nx1\n2\n3\n4\n", "line 2 (the page number of the module's first page in the package) should hold a page number from 0 to 9999, but it holds \"x1\""},
      {"out of range", "A\n1\n40000\n3\n4\n", "line 3 (the number of the module after which the new module goes) should hold a whole number from -32768 to 32767, but it holds \"40000\""},
      {"fraction", "A\n1\n2\n3.5\n4\n",
       "line 4 (the number of pages of the module) should hold a number of pages from 1 to 9999, but it holds \"3.5\""},
      {"empty number", "A\n1\n\n3\n4\n", "line 3 (the number of the module after which the new module goes) should hold a whole number from -32768 to 32767, but it holds an empty line"},
      {"second record", "A\n1\n2\n3\n4\nB\n1\n2\nthree\n4\n", "line 9 (the number of pages"},
      {"no pages", "A\n1\n2\n0\n4\n", "line 4 (the number of pages of the module) holds 0, but a module has from 1 to 9999 pages"},
      {"negative pages", "A\n1\n2\n-3\n4\n", "holds -3, but a module has from 1 to 9999 pages"},
      {"a blank line between records", "A\n1\n2\n3\n4\n\nB\n1\n2\n3\n4\n",
       "line 6 is blank, where a record's first line (the course's name) should be"},
      {"an escape in TotalMods", "A\n1\n2\n3\n4\x1B[2K\n",
       "line 5 (the course's new module total) holds a control character: \"4\\x1B[2K\""},
      {"a tab in TotalMods", "A\n1\n2\n3\n4\tforged\n", "line 5 (the course's new module total) holds a control character: \"4\\x09forged\""},
      {"a NUL in TotalMods", std::string("A\n1\n2\n3\n4\0\n", 11), "\"4\\x00\""},
      {"an escape in a course's name", "A\x1B]0;x\x07\n1\n2\n3\n4\n",
       "line 1 (the course's name) holds a control character: \"A\\x1B]0;x\\x07\""},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> message = Refusal(c.list);
    // ASSERT, because the message is dereferenced below.
    ASSERT_TRUE(message) << c.name;
    EXPECT_NE(message->find(c.expected), std::string::npos) << c.name << ": " << *message;
    // rfind from position 0 can match only at the start, so this checks that the message begins
    // with these words and not just that it holds them.
    EXPECT_EQ(message->rfind("Could not use the module list \"/pkg/info.txt\": ", 0), 0u) << *message;
  }
}

// The list as Notepad and other Windows tools save it. (On POSIX names become UTF-8.)
TEST(ParseModuleList, EveryEncodingAndLineEndThatWindowsToolsWrite) {
  // The same two records underlie the rows below. The accented name tells the encodings apart,
  // since é is C3 A9 in UTF-8 but the single byte E9 in Windows-1252.
  const std::string utf8 = "G\xC3\xA9om\xC3\xA9trie\r\n1\r\n2\r\n3\r\n4\r\nAlgebra\r\n5\r\n6\r\n7\r\n8\r\n";
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"UTF-8", utf8},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-16 little-endian with a mark (Notepad's \"Unicode\")", Utf16(utf8, false, true)},
      {"UTF-16 big-endian with a mark", Utf16(utf8, true, true)},
      {"Windows-1252", "G\xE9om\xE9trie\r\n1\r\n2\r\n3\r\n4\r\nAlgebra\r\n5\r\n6\r\n7\r\n8\r\n"},
      {"line feeds alone", "G\xC3\xA9om\xC3\xA9trie\n1\n2\n3\n4\nAlgebra\n5\n6\n7\n8"},
      {"carriage returns alone", "G\xC3\xA9om\xC3\xA9trie\r1\r2\r3\r4\rAlgebra\r5\r6\r7\r8\r"},
      {"blank lines after the last record", utf8 + "\r\n  \r\n\t\r\n"},
      {"an end-of-file mark", utf8 + "\x1A"},
      {"an end-of-file mark on the last line", utf8.substr(0, utf8.size() - 2) + "\x1A"},
      {"UTF-16 with blank lines after", Utf16(utf8 + " \r\n\r\n", false, true)},
  };
  // The name shows that the encoding was recognised, the page count that the lines were split in
  // the right places, and the last total that nothing after it, such as the end-of-file mark 1A,
  // was taken into the field.
  for (const auto& c : cases) {
    auto records = ParseModuleList(c.bytes, "info.txt");
    ASSERT_TRUE(records.ok()) << c.name << ": " << records.error().Message();
    ASSERT_EQ(records.value().size(), 2u) << c.name;
    EXPECT_EQ(records.value()[0].CourseName, "G\xC3\xA9om\xC3\xA9trie") << c.name;
    EXPECT_EQ(records.value()[0].NewPageCount, 3) << c.name;
    EXPECT_EQ(records.value()[1].TotalMods, "8") << c.name;
  }
}

// UTF-16 whose byte order mark was taken off (by a script, or a tool that writes none) is read
// as the same list with its mark, either way round; cut short by a byte, it is refused as
// UTF-16, not as a list of control characters. With its mark, a last odd byte is dropped.
TEST(ParseModuleList, Utf16WithAndWithoutItsMark) {
  const std::string greek = "\xCE\xA6\xCF\x85\xCF\x83\xCE\xB9\xCE\xBA\xCE\xAE";  // Φυσική
  const std::string utf8 = "G\xC3\xA9om\xC3\xA9trie\r\n1\r\n2\r\n3\r\n4\r\n" + greek + "\r\n5\r\n6\r\n7\r\n8\r\n";
  // Long names in an alphabet whose letters UTF-16 writes without a NUL.
  const std::string long_name = greek + greek + greek + greek;
  // In these names neither byte of a letter is zero, so the NULs that give UTF-16 away come only
  // from the digits and line ends, a much smaller share of the text than in the list above.
  const std::string long_names = long_name + "\r\n1\r\n2\r\n3\r\n4\r\n" + long_name + "\r\n5\r\n6\r\n7\r\n8";
  const std::string first = "G\xC3\xA9om\xC3\xA9trie";
  struct Case {
    const char* name;
    std::string bytes;
    std::string first_course, second_course;
  } const cases[] = {
      {"little-endian without a mark", Utf16(utf8, false, false), first, greek},
      {"big-endian without a mark", Utf16(utf8, true, false), first, greek},
      {"little-endian with its mark", Utf16(utf8, false, true), first, greek},
      {"big-endian with its mark", Utf16(utf8, true, true), first, greek},
      {"without a mark, no final line break", Utf16(utf8.substr(0, utf8.size() - 2), false, false), first, greek},
      {"without a mark, long names in Greek", Utf16(long_names, false, false), long_name, long_name},
      {"big-endian without a mark, long names in Greek", Utf16(long_names, true, false), long_name, long_name},
  };
  for (const auto& c : cases) {
    auto records = ParseModuleList(c.bytes, "info.txt");
    ASSERT_TRUE(records.ok()) << c.name << ": " << records.error().Message();
    ASSERT_EQ(records.value().size(), 2u) << c.name;
    EXPECT_EQ(records.value()[0].CourseName, c.first_course) << c.name;
    EXPECT_EQ(records.value()[1].CourseName, c.second_course) << c.name;
    EXPECT_EQ(records.value()[0].NewPageCount, 3) << c.name;
    EXPECT_EQ(records.value()[1].TotalMods, "8") << c.name;
  }

  // Both rows hold an odd number of bytes. The first keeps 59 of them: 23 characters of the first
  // record, the 6 Greek letters, and half of the carriage return after them. The second adds one
  // byte to a complete list.
  struct Refused {
    const char* name;
    std::string bytes;
    const char* expected;
  } const refused[] = {
      {"little-endian without a mark, a byte short", Utf16(utf8, false, false).substr(0, 2 * 30 - 1),
       "it looks like text saved as UTF-16 (Notepad's \"Unicode\") without its byte order mark, but it holds an odd "
       "number of bytes, so its last character is cut short"},
      {"big-endian without a mark, a byte over", Utf16(utf8, true, false) + "\n",
       "looks like text saved as UTF-16 (Notepad's \"Unicode\") without its byte order mark, but it holds an odd"},
  };
  for (const auto& c : refused) {
    const std::optional<std::string> message = Refusal(c.bytes);
    ASSERT_TRUE(message) << c.name;
    EXPECT_NE(message->find(c.expected), std::string::npos) << c.name << ": " << *message;
    // The message must give the real cause. Read as 8-bit text, the same bytes would be refused
    // for the NULs among them, which tells the reader nothing about how the file was saved.
    EXPECT_EQ(message->find("control character"), std::string::npos) << c.name << ": " << *message;
  }

  // The same extra byte as in the refused row, but the mark settles the encoding, so the list is
  // read and both records are there.
  auto marked = ParseModuleList(Utf16(utf8, false, true) + "\n", "info.txt");
  ASSERT_TRUE(marked.ok()) << marked.error().Message();
  EXPECT_EQ(marked.value().size(), 2u);

  // 8-bit text with a stray NUL is no UTF-16: still refused for its control character.
  auto stray = ParseModuleList(std::string("A\n1\n2\n3\n4\0\n", 11), "info.txt");
  // A single NUL in 11 bytes must not be enough to take the text for UTF-16.
  ASSERT_FALSE(stray.ok());
  EXPECT_NE(stray.error().Message().find("control character"), std::string::npos);
}

TEST(ParseModuleList, NamesInThePlatformsOwnText) {
  // A list saved on Windows: the name becomes this platform's text (UTF-8 on POSIX, the ANSI
  // bytes as they are on Windows).
  auto records = ParseModuleList("G\xE9om\xE9trie\r\n1\r\n2\r\n3\r\n4\r\n", "info.txt");
  ASSERT_TRUE(records.ok());
  // The expected name is made by the same conversion and not written out, so that the test holds
  // on either platform.
  EXPECT_EQ(records.value()[0].CourseName, ModuleListLineToText("G\xE9om\xE9trie"));
}

}  // namespace
}  // namespace mi
