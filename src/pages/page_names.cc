/*
 * Writes page numbers as the four digits that open a page file name, and swaps those digits in an
 * existing name.
 */
#include "pages/page_names.h"

#include "platform/names.h"

namespace mi {

std::string Get4DigitNum(int num) {
  if (num >= 0 && num <= 9999) {  // every page number: written digit by digit
    std::string digits(4, '0');
    WriteFourDigits(num, digits.data());
    return digits;
  }
  const std::string text = std::to_string(num);
  switch (text.size()) {
    case 1: return "000" + text;
    case 2: return "00" + text;
    case 3: return "0" + text;
    case 4: return text;
    // Five characters or more do not fit the field, so 10000 gives empty text, which callers must
    // test for before building a search pattern.
    default: return "";
  }
}

Result<std::string> NewPageName(int number, const std::string& old_name, const std::string& shown_path) {
  if (number < 0 || number > kHighestPage) {
    return MakeError(ErrorKind::kInvalidInput, "renumber the page", shown_path,
                     "its new page number, " + std::to_string(number) + ", would be above " +
                         std::to_string(kHighestPage) + ", the highest a page file name can hold");
  }
  std::string name = Get4DigitNum(number);
  // Number 14 with "00110003.rtf" gives "00140003.rtf": the module digits and the ending stay.
  if (old_name.size() > 4) name.append(old_name, 4);
  return name;
}

}  // namespace mi
