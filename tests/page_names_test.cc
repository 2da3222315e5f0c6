/*
 * Checks how a page file's name is read and rewritten: a four-digit page number at offset 0, a
 * four-digit module number at offset 4, then free text and an extension. The number and extension
 * helpers are tested on their own, then ParsePageName, which reports each part separately, and
 * NewPageName, which replaces the page number. The tests share no state, and the table loops use
 * EXPECT, so one failing row does not hide the rest.
 */
#include "pages/page_names.h"

#include <gtest/gtest.h>

namespace mi {
namespace {

// The minus sign takes one of the four places and the zeros go before it, so -1 gives "00-1". A
// number needing a fifth character, 10000 or -1000, gives an empty string, not a cut one.
TEST(Get4DigitNum, PadsToFourCharacters) {
  struct Case {
    int num;
    const char* text;
  } const cases[] = {{0, "0000"}, {7, "0007"}, {42, "0042"}, {123, "0123"}, {1234, "1234"},
                     {9999, "9999"}, {10000, ""}, {12345, ""}, {-1, "00-1"}, {-999, "-999"}, {-1000, ""}};
  for (const auto& c : cases) EXPECT_EQ(Get4DigitNum(c.num), c.text) << c.num;
}

// Case is ignored beyond ASCII too: É (C3 89) matches é (C3 A9), while è (C3 A8) does not.
TEST(EndsWithExtension, LettersInEitherCaseAndNothingElse) {
  struct Case {
    const char* name;
    const char* extension;
    bool ends;
  } const cases[] = {
      {"00120003.rtf", ".rtf", true},   {"00120003.RTF", ".rtf", true},  {"00120003.rTf", ".rtf", true},
      {"00120003.txt", ".rtf", false},  {"00120003.rtfx", ".rtf", false}, {"rtf", ".rtf", false},
      {"00120003_rtf", ".rtf", false},  {"00120003\x0Ertf", ".rtf", false},  // a byte that is '.' with 0x20 set
      {"00120003.r_f", ".rtf", false}, {"\xC3\xA9tude.rtf", ".rtf", true}, {"x.rt\xC3\xA9", ".rt\xC3\xA9", true},
      {"x.RT\xC3\x89", ".rt\xC3\xA9", true}, {"x.rt\xC3\xA8", ".rt\xC3\xA9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EndsWithExtension(c.name, c.extension), c.ends) << c.name << " " << c.extension;
}

TEST(FourDigitField, ReadsPageAndModuleNumbers) {
  EXPECT_EQ(FourDigitField("00120003.rtf", 0), 12);
  EXPECT_EQ(FourDigitField("00120003.rtf", 4), 3);
  // All four characters must be digits, so the "00-1" that Get4DigitNum makes of -1 does not read
  // back as a number.
  EXPECT_EQ(FourDigitField("00-10003.rtf", 0), std::nullopt);
  EXPECT_EQ(FourDigitField(" 0120003.rtf", 0), std::nullopt);
  EXPECT_EQ(FourDigitField("0012", 4), std::nullopt);
}

TEST(ParsePageName, ReadsEachPartOnItsOwn) {
  constexpr std::optional<int> kNo;
  struct Case {
    const char* name;
    std::optional<int> page, module;
    // page_file needs a page number and one of the two extensions; a missing module number does
    // not matter.
    bool body, companion, page_file;
  } const cases[] = {
      {"00120003.rtf", 12, 3, true, false, true},
      {"00120003.TXT", 12, 3, false, true, true},
      {"0001000499Intro.rtf", 1, 4, true, false, true},
      {"0012.rtf", 12, kNo, true, false, true},           // "PPPP*.rtf" finds it, "????MMMM*.rtf" does not
      {"0012.txt", 12, kNo, false, true, true},
      {"0012000.rtf", 12, kNo, true, false, true},        // the '.' is no digit of a module number
      {"abcd0003.rtf", kNo, 3, true, false, false},       // "????0003*.rtf" finds it
      {"00-10003.txt", kNo, 3, false, true, false},
      {"00120003.doc", 12, 3, false, false, false},
      {"00120003.rtfx", 12, 3, false, false, false},
      {"0012", 12, kNo, false, false, false},
      {".rtf", kNo, kNo, true, false, false},
      {"", kNo, kNo, false, false, false},
  };
  for (const auto& c : cases) {
    const PageName parsed = ParsePageName(c.name);
    EXPECT_EQ(parsed.page, c.page) << c.name;
    EXPECT_EQ(parsed.module, c.module) << c.name;
    EXPECT_EQ(parsed.body, c.body) << c.name;
    EXPECT_EQ(parsed.companion, c.companion) << c.name;
    EXPECT_EQ(parsed.IsPageFile(), c.page_file) << c.name;
  }
}

TEST(NewPageName, KeepsEverythingAfterThePageNumber) {
  EXPECT_EQ(NewPageName(10, "0001000499Intro.rtf", "c").value(), "0010000499Intro.rtf");
  EXPECT_EQ(NewPageName(13, "00100003.txt", "c").value(), "00130003.txt");
  auto too_high = NewPageName(10000, "99990003.rtf", "/course/Content/99990003.rtf");
  // Stops the test here on success, since error() below is only meaningful for a failed result.
  ASSERT_FALSE(too_high.ok());
  EXPECT_NE(too_high.error().Message().find("/course/Content/99990003.rtf"), std::string::npos);
  EXPECT_NE(too_high.error().Message().find("above 9999"), std::string::npos);
}

}  // namespace
}  // namespace mi
