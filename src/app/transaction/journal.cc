#include "app/transaction/journal.h"

#include <string_view>

namespace mi {
namespace {

constexpr char kMagic[] = "module-installer journal 1";

std::string Escape(std::string_view text) {
  if (text.find_first_of("%\t\n\r") == std::string_view::npos) return std::string(text);
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t pos = 0;
  for (;;) {
    const size_t tab = line.find('\t', pos);
    fields.push_back(Unescape(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos)));
    if (tab == std::string::npos) break;
    pos = tab + 1;
  }
  return fields;
}

// Appends one journal line of tab-separated, escaped fields.
template <typename... Fields>
void AppendLine(std::string& out, const Fields&... fields) {
  bool first = true;
  ((out += first ? "" : "\t", out += Escape(fields), first = false), ...);
  out += '\n';
}

}  // namespace

std::string EncodeJournal(const Journal& journal) {
  std::string text = std::string(kMagic) + "\n";
  for (const auto& folder : journal.folders) AppendLine(text, "folder", folder);
  for (const auto& move : journal.renames) AppendLine(text, "rename", move.from, move.to);
  for (const auto& put : journal.copies) AppendLine(text, "copy", put.from, put.to, put.keep_id, put.backup);
  for (const auto& value : journal.registry) AppendLine(text, "registry", value.key, value.name, value.capture, value.text);
  text += "end\n";
  return text;
}

Result<Journal> DecodeJournal(const std::string& text, const std::string& shown) {
  Journal journal;
  bool complete = false;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      if (line != kMagic) break;
      first = false;
      continue;
    }
    const auto f = Fields(line);
    if (f[0] == "folder" && f.size() == 2) {
      journal.folders.push_back(f[1]);
    } else if (f[0] == "rename" && f.size() == 3) {
      journal.renames.push_back({f[1], f[2]});
    } else if (f[0] == "copy" && f.size() == 5) {
      journal.copies.push_back({f[1], f[2], f[3], f[4]});
    } else if (f[0] == "registry" && f.size() == 5) {
      journal.registry.push_back({f[1], f[2], f[3], f[4]});
    } else if (f[0] == "end") {
      complete = true;
    }
  }
  if (!complete) {
    return MakeError(ErrorKind::kInvalidInput, "read the journal of the interrupted installation", shown,
                     "it is damaged; nothing was changed");
  }
  return journal;
}

}  // namespace mi
