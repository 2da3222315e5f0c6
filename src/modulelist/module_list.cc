#include "modulelist/module_list.h"

#include <charconv>

#include "platform/text.h"

namespace mi {
namespace {

constexpr char kWhat[] = "use the module list";

// The list's lines in the platform's own text. Notepad saves UTF-16 ("Unicode", with a mark),
// UTF-8 (with a mark or without) or the ANSI code page; a line ends with CR LF, LF or CR.
std::vector<std::string> SplitLines(std::string_view raw) {
  bool unicode = false;
  const std::string decoded = DecodeMarkedText(raw, &unicode);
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
  const std::vector<std::string> lines = SplitLines(bytes);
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
