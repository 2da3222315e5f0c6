/*
 * Checks how four-digit numbers are written into and read from page file names such as
 * 00120003.rtf, where the first four characters hold the page and the next four the module. It
 * also covers the extension test, which ignores letter case.
 */
#include "pages/page_names.h"

#include <gtest/gtest.h>

namespace mi {
namespace {

// The minus sign takes one of the four places, so -1 gives 00-1 and -999 just fits; a number that
// needs five characters gives an empty string.
TEST(Get4DigitNum, PadsToFourCharacters) {
  struct Case {
    int num;
    const char* text;
  } const cases[] = {{0, "0000"}, {7, "0007"}, {42, "0042"}, {123, "0123"}, {1234, "1234"},
                     {9999, "9999"}, {10000, ""}, {12345, ""}, {-1, "00-1"}, {-999, "-999"}, {-1000, ""}};
  for (const auto& c : cases) EXPECT_EQ(Get4DigitNum(c.num), c.text) << c.num;
}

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
  // A sign or a blank is refused, although Get4DigitNum can write 00-1: the four characters must
  // be digits.
  EXPECT_EQ(FourDigitField("00-10003.rtf", 0), std::nullopt);
  EXPECT_EQ(FourDigitField(" 0120003.rtf", 0), std::nullopt);
  EXPECT_EQ(FourDigitField("0012", 4), std::nullopt);
}

TEST(NewPageName, KeepsEverythingAfterThePageNumber) {
  EXPECT_EQ(NewPageName(10, "0001000499Intro.rtf", "c").value(), "0010000499Intro.rtf");
  EXPECT_EQ(NewPageName(13, "00100003.txt", "c").value(), "00130003.txt");
  // 10000 is the first number too wide for the field. The third argument is the path that the
  // error names.
  auto too_high = NewPageName(10000, "99990003.rtf", "/course/Content/99990003.rtf");
  ASSERT_FALSE(too_high.ok());
  EXPECT_NE(too_high.error().Message().find("/course/Content/99990003.rtf"), std::string::npos);
  EXPECT_NE(too_high.error().Message().find("above 9999"), std::string::npos);
}

}  // namespace
}  // namespace mi
