/*
 * Holds a registry export as a list of logical lines, each with its raw text and what was
 * recognised in it. Parse splits the text and Classify labels each line; look-ups walk the list,
 * and SetString and Restore replace, insert or erase whole lines. Text joins the raw lines again,
 * so a line that was not understood still passes through. New lines also go through Classify,
 * which keeps the raw text and the labels in agreement.
 */
#include "platform/reg_file.h"

#include "platform/names.h"

namespace mi {
namespace {

constexpr char kRoot[] = "HKEY_CURRENT_USER\\";
constexpr char kHeader[] = "Windows Registry Editor Version 5.00";

// Reads a quoted, escaped string starting at text[pos] == '"'; returns the position after the
// closing quote, or npos when it is not closed.
size_t ReadQuoted(const std::string& text, size_t pos, std::string* out) {
  out->clear();
  for (size_t i = pos + 1; i < text.size(); ++i) {
    // The character after a backslash is taken as it is, so an escaped quote does not end the
    // string.
    if (text[i] == '\\' && i + 1 < text.size()) {
      *out += text[++i];
    } else if (text[i] == '"') {
      return i + 1;
    } else {
      *out += text[i];
    }
  }
  return std::string::npos;
}

// The inverse of ReadQuoted: C:\x is written "C:\\x".
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool EndsWithContinuation(const std::string& line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
  return end > 0 && line[end - 1] == '\\';
}

std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

}  // namespace

// Only a trimmed copy is examined; `raw` keeps its spacing, and a line that fits no pattern stays
// kOther.
RegFile::Line RegFile::Classify(std::string raw) {
  Line line;
  line.raw = std::move(raw);
  std::string text = TrimLeft(line.raw);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    line.kind = LineKind::kKey;
    const std::string path = text.substr(1, text.size() - 2);
    // `sizeof` counts the terminating null, hence the minus one. The root alone, or another root,
    // leaves `key` empty, which look-ups treat as no match.
    if (path.size() > sizeof kRoot - 1 && EqualsNoCase(path.substr(0, sizeof kRoot - 1), kRoot)) {
      line.key = path.substr(sizeof kRoot - 1);
    }
    return line;
  }
  if (!text.empty() && text[0] == '"') {
    std::string name;
    const size_t after = ReadQuoted(text, 0, &name);
    if (after != std::string::npos && after < text.size() && text[after] == '=') {
      line.kind = LineKind::kValue;
      line.name = name;
    }
  } else if (text.size() >= 2 && text[0] == '@' && text[1] == '=') {
    line.kind = LineKind::kValue;
  }
  return line;
}

RegFile RegFile::Parse(const std::string& input) {
  RegFile file;
  std::string text = input;
  // Left in place, the mark would hide what the first line is.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (text.find("\r\n") != std::string::npos) file.eol_ = "\r\n";
  // Empty input counts as ending with a break, so a file begun from nothing ends with one.
  file.final_eol_ = text.empty() || text.back() == '\n';
  std::vector<std::string> physical;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    physical.push_back(std::move(line));
    pos = end + 1;
  }
  for (size_t i = 0; i < physical.size(); ++i) {
    std::string raw = physical[i];
    const bool value_like = !TrimLeft(raw).empty() && (TrimLeft(raw)[0] == '"' || TrimLeft(raw)[0] == '@');
    // Only value lines are joined, so a comment that ends in a backslash does not swallow the line
    // after it.
    while (value_like && EndsWithContinuation(raw) && i + 1 < physical.size()) {
      raw += file.eol_ + physical[++i];
    }
    file.lines_.push_back(Classify(std::move(raw)));
  }
  return file;
}

std::optional<RegistryValue> RegFile::Get(const std::string& key, const std::string& name) const {
  // The walk goes on to the end, so a later line overrides an earlier one, and a later deletion
  // clears what was found.
  std::optional<RegistryValue> found;
  bool in_key = false;
  for (const auto& line : lines_) {
    if (line.kind == LineKind::kKey) {
      in_key = !line.key.empty() && EqualsNoCase(line.key, key);
    } else if (line.kind == LineKind::kValue && in_key && EqualsNoCase(line.name, name)) {
      std::string text = TrimLeft(line.raw);
      size_t eq = 0;
      if (text[0] == '"') {
        std::string ignored;
        // Classify made this line a value only because '=' directly follows the closing quote,
        // which is the position returned here.
        eq = ReadQuoted(text, 0, &ignored);
      } else {
        eq = 1;
      }
      const std::string data = text.substr(eq + 1);
      if (data.rfind('"', 0) == 0) {
        RegistryValue value;
        ReadQuoted(data, 0, &value.text);
        found = value;
      } else if (TrimLeft(data).rfind('-', 0) == 0) {
        found.reset();  // "name"=- deletes the value
      } else {
        // Other data, such as dword or hex, is reported as present but without its text.
        found = RegistryValue{ValueType::kOther, ""};
      }
    }
  }
  return found;
}

size_t RegFile::FindSection(const std::string& key) const {
  size_t section = lines_.size();
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::kKey && !lines_[i].key.empty() && EqualsNoCase(lines_[i].key, key)) section = i;
  }
  return section;
}

size_t RegFile::FindValue(size_t section, const std::string& name) const {
  // The last of a name given twice, as Get reads it and as regedit imports it: a value written
  // is the value read back.
  size_t found = lines_.size();
  for (size_t i = section + 1; i < lines_.size() && lines_[i].kind != LineKind::kKey; ++i) {
    if (lines_[i].kind == LineKind::kValue && EqualsNoCase(lines_[i].name, name)) found = i;
  }
  return found;
}

void RegFile::SetString(const std::string& key, const std::string& name, const std::string& text) {
  const size_t section = FindSection(key);
  if (section == lines_.size()) {
    // A new key goes at the end, after one empty line.
    if (lines_.empty()) lines_.push_back(Classify(kHeader));
    // In an empty file this yields the header, an empty line, the key and the value.
    lines_.push_back(Classify(""));
    lines_.push_back(Classify("[" + std::string(kRoot) + key + "]"));
    lines_.push_back(Classify(Quote(name) + "=" + Quote(text)));
    return;
  }
  const size_t at = FindValue(section, name);
  if (at != lines_.size()) {
    lines_[at] = Classify(Quote(lines_[at].name) + "=" + Quote(text));  // the name keeps its spelling
    return;
  }
  // After the section's last value.
  size_t insert_at = section + 1;
  // Stops at the next key; empty lines and comments after the last value stay below the new one.
  for (size_t i = section + 1; i < lines_.size() && lines_[i].kind != LineKind::kKey; ++i) {
    if (lines_[i].kind == LineKind::kValue) insert_at = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), Classify(Quote(name) + "=" + Quote(text)));
}

// The first character is the state: "0" for no key, "1" for a key without the value, "2" for a
// value, followed by its raw line. Restore depends on these forms.
std::string RegFile::Capture(const std::string& key, const std::string& name) const {
  const size_t section = FindSection(key);
  if (section == lines_.size()) return "0";
  const size_t at = FindValue(section, name);
  if (at == lines_.size()) return "1";
  return "2" + lines_[at].raw;
}

void RegFile::Restore(const std::string& key, const std::string& name, const std::string& capture) {
  const size_t section = FindSection(key);
  if (capture.empty()) return;
  if (capture[0] == '2') {
    if (section == lines_.size()) {
      // The key has gone since the capture: SetString makes it with a placeholder value, which the
      // second call finds and replaces with the captured line.
      SetString(key, name, "");
      Restore(key, name, capture);
      return;
    }
    const size_t at = FindValue(section, name);
    Line line = Classify(capture.substr(1));
    if (at == lines_.size()) {
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(section + 1), std::move(line));
    } else {
      lines_[at] = std::move(line);
    }
    return;
  }
  if (section == lines_.size()) return;
  const size_t at = FindValue(section, name);
  // Both "0" and "1" mean the value was absent, so it goes in either case; only "0" goes on to the
  // key.
  if (at != lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
  if (capture[0] != '0') return;
  // The key did not exist: remove it when nothing else is in it, with the empty line that
  // SetString put before it.
  size_t end = section + 1;
  while (end < lines_.size() && lines_[end].kind != LineKind::kKey) {
    // Another value has been put in the key, so the key stays.
    if (lines_[end].kind == LineKind::kValue) return;
    ++end;
  }
  size_t begin = section;
  if (begin > 0 && TrimLeft(lines_[begin - 1].raw).empty()) --begin;
  if (end == section + 1) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin), lines_.begin() + static_cast<std::ptrdiff_t>(end));
  }
}

std::string RegFile::Text() const {
  std::string out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i].raw;
    // The last line gets a break only if the text read had one, so adding a value does not change
    // how the file ends.
    if (i + 1 < lines_.size() || final_eol_) out += eol_;
  }
  return out;
}

}  // namespace mi
