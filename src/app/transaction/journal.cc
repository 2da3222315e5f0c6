#include "app/transaction/journal.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>

namespace mi {
namespace {

constexpr char kMagic[] = "module-installer journal 2";
constexpr char kLegacyMagic[] = "module-installer journal 1";
constexpr char kHex[] = "0123456789ABCDEF";

constexpr uint64_t kChecksumStart = 0xcbf29ce484222325ull;

// FNV-1a of `text`, going on from `hash`, the checksum of what came before it.
uint64_t Checksum(std::string_view text, uint64_t hash = kChecksumStart) {
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string Hex(uint64_t value) {
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kHex[value & 15];
  return out;
}

// Appends `text` with '%', tab and line breaks written as %XX. Paths seldom hold any of them:
// eight bytes at a time are passed over when none of them is '%' or below.
void AppendEscaped(std::string& out, std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t start = 0, i = 0;
  while (i < text.size()) {
    if (i + 8 <= text.size()) {
      uint64_t w;
      std::memcpy(&w, bytes + i, 8);
      if (((w - kOnes * ('%' + 1)) & ~w & kHigh) == 0) {  // no byte below '%' + 1
        i += 8;
        continue;
      }
    }
    const unsigned char c = bytes[i++];
    if (c != '%' && c != '\t' && c != '\n' && c != '\r') continue;
    out.append(text.data() + start, i - 1 - start);
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
    start = i;
  }
  out.append(text.data() + start, text.size() - start);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<std::vector<std::string>> Fields(std::string_view line) {
  std::vector<std::string> fields;
  size_t pos = 0;
  for (;;) {
    const size_t tab = line.find('\t', pos);
    auto field = Unescape(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
    if (tab == std::string_view::npos) break;
    pos = tab + 1;
  }
  return fields;
}

// Appends one journal line of tab-separated, escaped fields.
template <typename... Fields>
void AppendLine(std::string& out, const Fields&... fields) {
  bool first = true;
  ((out += first ? "" : "\t", AppendEscaped(out, fields), first = false), ...);
  out += '\n';
}

// Takes one entry into the journal; false when it is not one.
bool TakeEntry(const std::vector<std::string>& f, Journal& journal) {
  if (f[0] == "id" && f.size() == 2) {
    journal.id = f[1];
  } else if (f[0] == "files-at" && f.size() == 2) {
    journal.files_at = f[1];
  } else if (f[0] == "package" && f.size() == 2) {
    journal.package = f[1];
  } else if (f[0] == "folder" && f.size() == 2) {
    journal.folders.push_back(f[1]);
  } else if (f[0] == "rename" && f.size() == 3) {
    journal.renames.Add(f[1], f[2]);
  } else if (f[0] == "copy" && (f.size() == 5 || f.size() == 6)) {
    journal.copies.push_back({f[1], f[2], f[3], f[4], f.size() == 6 ? f[5] : std::string(), std::string()});
  } else if (f[0] == "registry" && f.size() == 5) {
    journal.registry.push_back({f[1], f[2], f[3], f[4]});
  } else {
    return false;
  }
  return true;
}

// The check of a record: its fields, bound to the run's id, so that a record of another run's
// journal is not taken for one of this.
std::string RecordCheck(const Journal& journal, std::string_view fields) {
  return Hex(Checksum(fields, Checksum(journal.id + "\n")));
}

std::string Record(const Journal& journal, std::string fields) {
  const std::string check = RecordCheck(journal, fields);
  return fields + "\t" + check + "\n";
}

// Takes one record that follows the end line; false when the line is no record at all. A record
// whose check fails (torn by a stop, or damaged) is passed over: what it would have said is then
// not known, which undoing allows for.
bool TakeRecord(std::string_view line, Journal& journal) {
  const size_t cut = line.find_last_of('\t');
  if (cut == std::string_view::npos) return false;
  const std::string_view fields = line.substr(0, cut);
  if (fields.substr(0, 7) != "renamed" && fields.substr(0, 6) != "undone" && fields.substr(0, 4) != "made") return false;
  if (line.substr(cut + 1) != RecordCheck(journal, fields)) return true;
  auto f = Fields(fields);
  if (!f) return true;
  auto number = [](const std::string& text) -> std::optional<size_t> {
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return static_cast<size_t>(std::stoull(text));
  };
  if ((*f)[0] == "renamed" && f->size() == 2) {
    if (auto count = number((*f)[1]); count && *count <= journal.renames.size()) {
      journal.renames_made = std::max(journal.renames_made, *count);
    }
    return true;
  }
  if ((*f)[0] == "undone" && f->size() == 2) {
    if (auto index = number((*f)[1]); index && *index < journal.renames.size()) {
      if (journal.renames_undone.size() <= *index) journal.renames_undone.resize(*index + 1, false);
      journal.renames_undone[*index] = true;
    }
    return true;
  }
  if ((*f)[0] == "made" && f->size() == 3) {
    if (auto index = number((*f)[1]); index && *index < journal.copies.size()) journal.copies[*index].made_id = (*f)[2];
    return true;
  }
  return false;
}

}  // namespace

std::string RenamesMadeRecord(const Journal& journal, size_t count) {
  return Record(journal, "renamed\t" + std::to_string(count));
}

std::string RenameUndoneRecord(const Journal& journal, size_t index) {
  return Record(journal, "undone\t" + std::to_string(index));
}

std::string CopyMadeRecord(const Journal& journal, size_t index, const std::string& id) {
  std::string fields = "made\t" + std::to_string(index) + "\t";
  AppendEscaped(fields, id);
  return Record(journal, std::move(fields));
}

Status EncodeJournalInParts(const Journal& journal, size_t part_size,
                            const std::function<Status(const std::string&)>& write) {
  // Room for every line as it stands (a character that needs escaping may still grow it), or
  // for a part: a large course's journal is megabytes, which growing by doubling would hold
  // twice over.
  size_t size = 256 + journal.id.size() + journal.files_at.size() + journal.package.size();
  for (const auto& folder : journal.folders) size += 16 + folder.size();
  const RenameList& renames = journal.renames;
  for (size_t i = 0; i < renames.size(); ++i) {
    size += 16 + renames.folders()[renames[i].from_folder].size() + renames[i].from_name.size() +
            renames.folders()[renames[i].to_folder].size() + renames[i].to_name.size();
  }
  for (const auto& put : journal.copies) {
    size += 32 + put.from.size() + put.to.size() + put.keep_id.size() + put.backup.size() + put.attributes.size();
  }
  for (const auto& value : journal.registry) {
    size += 32 + value.key.size() + value.name.size() + value.capture.size() + value.text.size();
  }
  std::string text;
  text.reserve(std::min(size, part_size) + 4096);
  uint64_t checksum = kChecksumStart;
  Status written = Status::Ok();
  // Hands on the part once it is as large as a part: whole lines, so at most a line over.
  auto line_done = [&] {
    if (text.size() < part_size || !written.ok()) return;
    checksum = Checksum(text, checksum);
    written = write(text);
    text.clear();
  };
  text += std::string(kMagic) + "\n";
  if (!journal.id.empty()) AppendLine(text, "id", journal.id);
  if (!journal.files_at.empty()) AppendLine(text, "files-at", journal.files_at);
  if (!journal.package.empty()) AppendLine(text, "package", journal.package);
  for (const auto& folder : journal.folders) {
    AppendLine(text, "folder", folder);
    line_done();
  }
  // A rename's paths are its folders, escaped once each, and its names.
  std::vector<std::string> folders(renames.folders().size());
  for (size_t i = 0; i < folders.size(); ++i) AppendEscaped(folders[i], renames.folders()[i]);
  for (size_t i = 0; i < renames.size() && written.ok(); ++i) {
    const RenameList::Entry& rename = renames[i];
    text += "rename\t";
    text += folders[rename.from_folder];
    AppendEscaped(text, rename.from_name);
    text += '\t';
    text += folders[rename.to_folder];
    AppendEscaped(text, rename.to_name);
    text += '\n';
    line_done();
  }
  for (const auto& put : journal.copies) {
    // The kept file's mode and owner where there is a kept file; a line as earlier versions
    // wrote it otherwise.
    if (put.attributes.empty()) {
      AppendLine(text, "copy", put.from, put.to, put.keep_id, put.backup);
    } else {
      AppendLine(text, "copy", put.from, put.to, put.keep_id, put.backup, put.attributes);
    }
    line_done();
  }
  for (const auto& value : journal.registry) {
    AppendLine(text, "registry", value.key, value.name, value.capture, value.text);
    line_done();
  }
  MI_RETURN_IF_ERROR(written);
  text += "end " + Hex(Checksum(text, checksum)) + "\n";
  // What a run records as it goes, where the journal holds it already.
  if (journal.renames_made > 0) text += RenamesMadeRecord(journal, journal.renames_made);
  for (size_t i = 0; i < journal.renames_undone.size(); ++i) {
    if (journal.renames_undone[i]) text += RenameUndoneRecord(journal, i);
  }
  for (size_t i = 0; i < journal.copies.size(); ++i) {
    if (!journal.copies[i].made_id.empty()) text += CopyMadeRecord(journal, i, journal.copies[i].made_id);
  }
  return write(text);
}

std::string EncodeJournal(const Journal& journal) {
  std::string whole;
  (void)EncodeJournalInParts(journal, SIZE_MAX, [&](const std::string& part) {
    whole = part;
    return Status::Ok();
  });
  return whole;
}

DecodedJournal DecodeJournal(const std::string& text) {
  DecodedJournal decoded;
  Journal& journal = decoded.journal;
  auto damaged = [&](std::string problem) {
    decoded.state = DecodedJournal::State::kDamaged;
    decoded.problem = std::move(problem);
    return decoded;
  };
  const size_t first_end = text.find('\n');
  const std::string_view magic = std::string_view(text).substr(0, first_end);
  journal.legacy = magic == kLegacyMagic;
  if (magic != kMagic && !journal.legacy) {
    // Cut short before its first line was whole: nothing was written after it.
    if (first_end == std::string::npos && std::string_view(kMagic).substr(0, text.size()) == text) return decoded;
    return damaged("its first line is not that of a journal");
  }
  size_t pos = first_end + 1;
  size_t line_number = 1;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) return decoded;  // its last line was never finished
    const std::string_view line(text.data() + pos, end - pos);
    ++line_number;
    if (line.substr(0, 3) == "end") {
      if (!journal.legacy && line != "end " + Hex(Checksum(std::string_view(text).substr(0, pos)))) {
        return damaged("its checksum does not match what it holds");
      }
      // The records appended since; the last one may be cut short by a stop.
      for (size_t at = end + 1; at < text.size();) {
        const size_t record_end = text.find('\n', at);
        if (record_end == std::string::npos) break;
        if (!TakeRecord(std::string_view(text).substr(at, record_end - at), journal)) {
          return damaged("it goes on after its last line");
        }
        at = record_end + 1;
      }
      decoded.state = DecodedJournal::State::kComplete;
      return decoded;
    }
    auto fields = Fields(line);
    if (!fields) return damaged("line " + std::to_string(line_number) + " holds a broken escape");
    if (!TakeEntry(*fields, journal)) return damaged("line " + std::to_string(line_number) + " is not an entry");
    pos = end + 1;
  }
  return decoded;  // no last line: cut short
}

std::optional<int64_t> RunStartTime(const std::string& id) {
  // A run id begins with the clock's count when it was made: nanoseconds since 1970.
  if (id.size() < 16) return std::nullopt;
  uint64_t count = 0;
  for (size_t i = 0; i < 16; ++i) {
    const int digit = HexDigit(id[i]);
    if (digit < 0) return std::nullopt;
    count = count * 16 + static_cast<uint64_t>(digit);
  }
  const auto seconds = static_cast<int64_t>(count / 1000000000u);
  constexpr int64_t kYear2000 = 946684800, kYear2200 = 7258118400;
  if (seconds < kYear2000 || seconds > kYear2200) return std::nullopt;
  return seconds;
}

std::string NewRunId() {
  std::random_device device;
  const uint64_t now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const uint64_t random = (static_cast<uint64_t>(device()) << 32) ^ device();
  return Hex(now) + Hex(random ^ Checksum(Hex(now)));
}

}  // namespace mi
