#include "pages/page_names.h"

#include "platform/names.h"

namespace mi {

bool EndsWithExtension(std::string_view name, std::string_view extension) {
  return name.size() >= extension.size() && EqualsNoCase(name.substr(name.size() - extension.size()), extension);
}

std::string Get4DigitNum(int num) {
  const std::string text = std::to_string(num);
  switch (text.size()) {
    case 1: return "000" + text;
    case 2: return "00" + text;
    case 3: return "0" + text;
    case 4: return text;
    default: return "";
  }
}

std::optional<int> FourDigitField(std::string_view name, size_t pos) {
  if (name.size() < pos + 4) return std::nullopt;
  int value = 0;
  for (size_t i = pos; i < pos + 4; ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    value = value * 10 + (name[i] - '0');
  }
  return value;
}

Result<std::string> NewPageName(int number, const std::string& old_name, const std::string& shown_path) {
  if (number < 0 || number > kHighestPage) {
    return MakeError(ErrorKind::kInvalidInput, "renumber the page", shown_path,
                     "its new page number, " + std::to_string(number) + ", would be above " +
                         std::to_string(kHighestPage) + ", the highest a page file name can hold");
  }
  std::string name = Get4DigitNum(number);
  if (old_name.size() > 4) name.append(old_name, 4);
  return name;
}

}  // namespace mi
