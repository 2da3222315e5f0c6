#include "modulelist/module_list.h"

#include <charconv>

#include "platform/text.h"

namespace mi {
namespace {

constexpr char kWhat[] = "use the module list";

// Which way round the UTF-16 of `bytes` is where it carries no byte order mark (Notepad's
// "Unicode" with its mark taken off, as some tools and scripts write it), or kNone where it is
// plainly not UTF-16. A module list is mostly ASCII (digits, line breaks, most names), which
// UTF-16 writes as the character and a NUL: NULs fill one byte of many pairs, always the same
// one, where 8-bit text holds none.
enum class Utf16Order { kNone, kLittleEndian, kBigEndian };
Utf16Order UnmarkedUtf16(std::string_view bytes) {
  const size_t pairs = bytes.size() / 2;
  size_t low_first = 0, high_first = 0;  // pairs of an ASCII character, one way round or the other
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const bool nul0 = bytes[i] == '\0', nul1 = bytes[i + 1] == '\0';
    if (!nul0 && nul1) ++low_first;
    if (nul0 && !nul1) ++high_first;
  }
  // A quarter of the pairs leaves room for a long name in Greek or Cyrillic, whose letters have
  // no NUL in UTF-16; the other way round seldom holds any.
  auto plainly = [pairs](size_t ours, size_t theirs) { return ours * 4 >= pairs && ours > 4 * theirs; };
  if (pairs == 0) return Utf16Order::kNone;
  if (plainly(low_first, high_first)) return Utf16Order::kLittleEndian;
  if (plainly(high_first, low_first)) return Utf16Order::kBigEndian;
  return Utf16Order::kNone;
}

// The list as UTF-8 where Notepad saved it as Unicode (UTF-16 with its mark or without, UTF-8
// with a mark), `unicode` then true; other bytes as they are, for ModuleListLineToText. Without
// its mark, UTF-16 of an odd number of bytes is refused: it is cut short, or no UTF-16 at all,
// and cannot be read for sure. (With its mark, a last odd byte is dropped, as it always was.)
Result<std::string> ListText(std::string_view raw, const std::string& shown_path, bool* unicode) {
  const bool marked = raw.substr(0, 2) == "\xFF\xFE" || raw.substr(0, 2) == "\xFE\xFF";
  const Utf16Order unmarked = marked ? Utf16Order::kNone : UnmarkedUtf16(raw);
  if (unmarked != Utf16Order::kNone && raw.size() % 2 != 0) {
    return Carrying(MakeError(ErrorKind::kInvalidInput, kWhat, shown_path,
                              "it looks like text saved as UTF-16 (Notepad's \"Unicode\") without its byte order "
                              "mark, but it holds an odd number of bytes, so its last character is cut short"),
                    ModuleListCutShort{});
  }
  if (unmarked != Utf16Order::kNone) {
    *unicode = true;
    return Utf16ToUtf8(raw, unmarked == Utf16Order::kBigEndian);
  }
  return DecodeMarkedText(raw, unicode);
}

// The list's lines in the platform's own text. Notepad saves UTF-16 ("Unicode", with a mark),
// UTF-8 (with a mark or without) or the ANSI code page; a line ends with CR LF, LF or CR.
Result<std::vector<std::string>> SplitLines(std::string_view raw, const std::string& shown_path) {
  bool unicode = false;
  MI_ASSIGN_OR_RETURN(const std::string decoded, ListText(raw, shown_path, &unicode));
  std::string_view bytes = decoded;
  while (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);  // an end-of-file mark
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(pos, end - pos);
    lines.push_back(unicode ? std::string(line) : ModuleListLineToText(line));
    pos = end + 1;
    if (end < bytes.size() && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  return lines;
}

// Nothing but blanks, tabs and end-of-file marks (^Z, as old editors end a file with).
bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t\x1A") == std::string::npos; }

std::string Shown(const std::string& text) { return text.empty() ? "an empty line" : "\"" + text + "\""; }

}  // namespace

std::optional<int16_t> ParseInt16(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<int16_t>(value);
}

Result<std::vector<ModuleRecord>> ParseModuleList(std::string_view bytes, const std::string& shown_path) {
  MI_ASSIGN_OR_RETURN(const std::vector<std::string> lines, SplitLines(bytes, shown_path));
  std::vector<ModuleRecord> records;
  size_t i = 0;
  while (i < lines.size()) {
    bool rest_empty = true;
    for (size_t k = i; k < lines.size() && rest_empty; ++k) rest_empty = IsBlank(lines[k]);
    if (rest_empty) break;
    const int first = static_cast<int>(i) + 1;
    if (IsBlank(lines[i])) {
      // A blank line between records would make every line after it seem to hold the wrong thing.
      return MakeError(ErrorKind::kInvalidInput, kWhat, shown_path,
                       "line " + std::to_string(first) + " is blank, where a record's first line (the course's name) "
                       "should be; a record's five lines follow the one before with no blank line between them");
    }
    if (lines.size() - i < 5) {
      return MakeError(ErrorKind::kInvalidInput, kWhat, shown_path,
                       "the record that starts on line " + std::to_string(first) + " is cut short: it has " +
                           std::to_string(lines.size() - i) + " of its 5 lines");
    }
    // The course's name and TotalMods are text that is shown, logged and stored: a control
    // character in them (an escape, a tab, a NUL) would act rather than be read.
    for (const auto& [k, meaning] : {std::pair{size_t{0}, "the course's name"}, {size_t{4}, "the course's new module total"}}) {
      if (HasControl(lines[i + k])) {
        return MakeError(ErrorKind::kInvalidInput, kWhat, shown_path,
                         "line " + std::to_string(first + static_cast<int>(k)) + " (" + meaning +
                             ") holds a control character: \"" + ShownText(lines[i + k], false) +
                             "\"; a name or a total is plain text");
      }
    }
    ModuleRecord record;
    record.FirstLine = first;
    record.CourseName = lines[i];
    // Each with the values it really takes: a page number and a count of pages lie in the
    // course's numbering (0 to 9999); the module after which the new one goes is searched from
    // any number down (1 or less: the new module goes first).
    struct Field {
      int16_t* target;
      const char* meaning;
      const char* values;
    } const fields[3] = {
        {&record.NewFirstPage, "the page number of the module's first page in the package", "a page number from 0 to 9999"},
        {&record.ProceedingModuleNum, "the number of the module after which the new module goes",
         "a whole number from -32768 to 32767"},
        {&record.NewPageCount, "the number of pages of the module", "a number of pages from 1 to 9999"}};
    for (int f = 0; f < 3; ++f) {
      const std::string& line = lines[i + 1 + static_cast<size_t>(f)];
      const auto number = ParseInt16(line);
      const std::string where = "line " + std::to_string(first + 1 + f) + " (" + fields[f].meaning + ")";
      if (!number) {
        return MakeError(ErrorKind::kInvalidInput, kWhat, shown_path,
                         where + " should hold " + fields[f].values + ", but it holds " + Shown(line));
      }
      *fields[f].target = *number;
    }
    if (record.NewPageCount < 1) {
      return MakeError(ErrorKind::kInvalidInput, kWhat, shown_path,
                       "line " + std::to_string(first + 3) + " (the number of pages of the module) holds " +
                           std::to_string(record.NewPageCount) + ", but a module has from 1 to 9999 pages");
    }
    record.TotalMods = lines[i + 4];
    records.push_back(std::move(record));
    i += 5;
  }
  return records;
}

}  // namespace mi
