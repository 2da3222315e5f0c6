// Page files: a body "PPPPMMMM...rtf" (four-digit page number P, four-digit module number M,
// any further characters) and its companion, a ".txt" file starting with the same page number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/names.h"
#include "platform/status.h"

namespace mi {

inline constexpr int kHighestPage = 9999;

// Whether a file name ends with `extension` (".rtf" for a page body, ".txt" for its companion),
// letter case ignored. Inline, as FourDigitField below.
inline bool EndsWithExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  // An ASCII extension, as every page's is, is matched by its letters in either case: no
  // letter beyond ASCII folds to one of them.
  for (size_t i = 0; i < end.size(); ++i) {
    const auto e = static_cast<unsigned char>(extension[i]);
    const auto c = static_cast<unsigned char>(end[i]);
    if (e >= 0x80) return EqualsNoCase(end, extension);
    const bool letter = (e | 0x20) >= 'a' && (e | 0x20) <= 'z';
    if (letter ? (c | 0x20) != (e | 0x20) : c != e) return false;
  }
  return true;
}

// Writes a page number, 0 to 9999, as four digits at `out`.
inline void WriteFourDigits(int num, char* out) {
  out[0] = static_cast<char>('0' + num / 1000);
  out[1] = static_cast<char>('0' + num / 100 % 10);
  out[2] = static_cast<char>('0' + num / 10 % 10);
  out[3] = static_cast<char>('0' + num % 10);
}

// A number as four-digit text: 7 gives "0007"; text longer than four characters (a number
// above 9999 or below -999) gives empty text.
std::string Get4DigitNum(int num);

// The number spelt by the four characters of `name` from `pos` (0 for the page number, 4 for
// the module number); nothing when they are not four digits. Inline: every look at a course's
// pages asks it of every name.
inline std::optional<int> FourDigitField(std::string_view name, size_t pos) {
  if (name.size() < pos + 4) return std::nullopt;
  int value = 0;
  for (size_t i = pos; i < pos + 4; ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    value = value * 10 + (name[i] - '0');
  }
  return value;
}

// What a file's name says of it as a page file. Each part is read on its own, so that a caller
// asks only what its search would: "PPPP*.rtf" needs `body` and `page`, "????MMMM*.rtf" needs
// `body` and `module`, "PPPP*.txt" needs `companion` and `page`.
struct PageName {
  std::optional<int> page;    // the first four characters, when they are four digits
  std::optional<int> module;  // characters 5 to 8, when they are four digits
  bool body = false;          // the name ends with ".rtf", in either case
  bool companion = false;     // the name ends with ".txt", in either case

  // A body or a companion that carries a page number: a file that renumbering moves.
  bool IsPageFile() const { return page && (body || companion); }
};

// Reads `name` as a page file's name. No caller need look at its length: a body with a module
// number is at least "PPPPMMMM.rtf" long, since the extension's '.' cannot stand among the
// eight digits. Inline: every look at a course's pages asks it of every name.
inline PageName ParsePageName(std::string_view name) {
  PageName parsed;
  parsed.page = FourDigitField(name, 0);
  parsed.module = FourDigitField(name, 4);
  parsed.body = EndsWithExtension(name, ".rtf");
  parsed.companion = !parsed.body && EndsWithExtension(name, ".txt");
  return parsed;
}

// The name a page file takes as page `number`: the four-digit number followed by the old name
// from its fifth character on. Fails when the number does not fit four digits.
// `shown_path` names the page's file in a message, as the user sees it.
Result<std::string> NewPageName(int number, const std::string& old_name, const std::string& shown_path);

}  // namespace mi
