#include "platform/names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace mi {

namespace {

// Upper case by table: listing order is asked for at every step of every search.
struct UpperTable {
  unsigned char map[256];
  constexpr UpperTable() : map() {
    for (int c = 0; c < 256; ++c) map[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
};
constexpr UpperTable kUpper;


bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The upper case of a letter of the Latin, Greek and Cyrillic alphabets; any other code point
// as it is.
char32_t UpperCodePoint(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;  // à..þ, not ÷
  if (c == 0xFF) return 0x178;                                 // ÿ
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};  // pairs: even upper
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;  // pairs: odd upper
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // α..ω
  if (c == 0x3C2) return 0x3A3;                                  // final sigma
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c >= 0x3CD && c <= 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // а..я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;  // ѐ..џ
  if (c >= 0x460 && c <= 0x4FF && c != 0x482 && !(c >= 0x483 && c <= 0x489)) return c & ~char32_t{1};
  return c;
}

// Valid UTF-8 in upper case, letter by letter.
std::string FoldedUtf8(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) AppendUtf8(out, UpperCodePoint(NextCodePoint(name, &i)));
  return out;
}

}  // namespace

char FoldCase(char c) { return static_cast<char>(kUpper.map[static_cast<unsigned char>(c)]); }

std::string FoldedName(std::string_view name) {
  // Letters beyond ASCII where the name is UTF-8; else its ASCII letters alone.
  if (!IsAscii(name) && IsValidUtf8(name)) return FoldedUtf8(name);
  std::string out(name);
  for (char& c : out) c = FoldCase(c);
  return out;
}

std::vector<std::string> PathComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  bool first = true;
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() > 2 && separator(path[0]) && separator(path[1]) && !separator(path[2])) {
    // A network share, "\\server\share": its server and share name together are its root.
    size_t end = path.find_first_of("\\/", 2);
    if (end != std::string_view::npos) end = path.find_first_of("\\/", end + 1);
    const std::string_view root = path.substr(0, end);
    std::string spelled(root);
    for (char& c : spelled) {
      if (c == '/') c = '\\';
    }
    parts.push_back(spelled);
    if (end == std::string_view::npos) return parts;
    path.remove_prefix(end);
    first = false;
  }
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty() || first) parts.push_back(part);  // a leading separator: the root ""
      part.clear();
      first = false;
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;

// Up to eight bytes of a name as one word, the first byte lowest.
inline uint64_t LoadWord(const unsigned char* bytes, size_t count) {
  uint64_t w = 0;
  if (count == 8) {
    std::memcpy(&w, bytes, 8);
    return w;
  }
  for (size_t k = 0; k < count; ++k) w |= static_cast<uint64_t>(bytes[k]) << (8 * k);
  return w;
}

// A word of ASCII bytes with its lower-case letters in upper case.
inline uint64_t UpperAsciiWord(uint64_t w) {
  const uint64_t from_a = w + kOnes * (0x80 - 'a');      // high bit where a byte is 'a' or above
  const uint64_t past_z = w + kOnes * (0x80 - 'z' - 1);  // high bit where it is above 'z'
  return w - (((from_a & ~past_z) & kHigh) >> 2);        // 0x20 off each lower-case letter
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Up to the first difference: neighbours in a listing differ early. Two ASCII letters that
  // differ after the same ASCII letters differ in every folding; letters beyond ASCII that
  // differ are compared in full.
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  const size_t common = std::min(a.size(), b.size());
  size_t i = 0;
  // Eight bytes at a time while they are ASCII: neighbours in a listing mostly differ in a page
  // number's digits, or only in their extension after the same eight.
  for (; i + 8 <= common; i += 8) {
    uint64_t p = 0, q = 0;
    std::memcpy(&p, x + i, 8);
    std::memcpy(&q, y + i, 8);
    if (p == q) continue;
    if ((p | q) & kHigh) break;  // beyond ASCII: byte by byte from here
    if (UpperAsciiWord(p) != UpperAsciiWord(q)) return false;
  }
  for (; i < common; ++i) {
    if (x[i] == y[i]) continue;
    if (x[i] >= 0x80 || y[i] >= 0x80) return FoldedName(a) == FoldedName(b);
    if (kUpper.map[x[i]] != kUpper.map[y[i]]) return false;
  }
  if (a.size() == b.size()) return true;
  // One is the other's beginning, in some case: only letters beyond ASCII, which fold to
  // another length, can make them one.
  return !(IsAscii(a) && IsAscii(b)) && FoldedName(a) == FoldedName(b);
}

namespace {

constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ull;
inline uint64_t Mix(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}
inline uint64_t Finish(uint64_t h) {
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

}  // namespace

size_t HashNoCase(std::string_view name) {
  // Of the folded name, eight bytes at a time; an ASCII name, the common one, is folded as it
  // is hashed, in one pass.
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  uint64_t h = kSeed ^ name.size();
  for (size_t i = 0; i < name.size(); i += 8) {
    const uint64_t w = LoadWord(bytes + i, std::min<size_t>(8, name.size() - i));
    if (w & kHigh) {
      const std::string folded = FoldedName(name);
      const auto* folded_bytes = reinterpret_cast<const unsigned char*>(folded.data());
      h = kSeed ^ folded.size();
      for (size_t j = 0; j < folded.size(); j += 8) {
        h = Mix(h, LoadWord(folded_bytes + j, std::min<size_t>(8, folded.size() - j)));
      }
      return static_cast<size_t>(Finish(h));
    }
    h = Mix(h, UpperAsciiWord(w));
  }
  return static_cast<size_t>(Finish(h));
}

bool ListsBefore(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  size_t i = 0;
  // The bytes two names share, mostly a page number's first digits or all of a name asked for
  // itself, are passed over eight at a time.
  for (; i + 8 <= n; i += 8) {
    uint64_t p = 0, q = 0;
    std::memcpy(&p, x + i, 8);
    std::memcpy(&q, y + i, 8);
    if (p != q) break;
  }
  for (; i < n; ++i) {
    // Upper case, as NTFS orders its folders: "A" < "_" < "b".
    if (x[i] == y[i]) continue;
    if (x[i] >= 0x80 || y[i] >= 0x80) {
      // Letters beyond ASCII: their upper case, then their bytes.
      const std::string fa = FoldedName(a), fb = FoldedName(b);
      return fa != fb ? fa < fb : a < b;
    }
    const unsigned char ux = kUpper.map[x[i]], uy = kUpper.map[y[i]];
    if (ux != uy) return ux < uy;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

namespace {

// Classic glob with one backtracking point for the last '*'.
bool Glob(std::string_view p, std::string_view s) {
  size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && FoldCase(p[pi]) == FoldCase(s[si])))) {
      ++pi;
      ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (Glob(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

SplitPath SplitLast(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) return {"", std::string(path)};
  // A root keeps its separator: "\x" lies in "\", "C:\x" in "C:\".
  const bool root = cut == 0 || (cut == 2 && path[1] == ':');
  return {std::string(path.substr(0, root ? cut + 1 : cut)), std::string(path.substr(cut + 1))};
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  out += name;
  return out;
}

}  // namespace mi

namespace mi {

std::string FolderOfWindowsProgram(std::string_view program_path) {
  auto starts = [&](std::string_view prefix) {
    return program_path.size() >= prefix.size() && EqualsNoCase(program_path.substr(0, prefix.size()), prefix);
  };
  std::string path;
  if (starts("\\\\?\\UNC\\") || starts("\\??\\UNC\\")) {
    path = "\\\\" + std::string(program_path.substr(8));
  } else if (starts("UNC\\")) {
    // Wine's spelling of a network path: never a folder "UNC" beside the current one, as the
    // system always names a program by its whole path.
    path = "\\\\" + std::string(program_path.substr(4));
  } else if ((starts("\\\\?\\") || starts("\\??\\")) && program_path.size() >= 6 && program_path[5] == ':') {
    path = std::string(program_path.substr(4));  // a drive: "\\?\C:\..."
  } else {
    path = std::string(program_path);  // a drive or network path, or "\\?\Volume{...}\..."
  }
  const size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return ".";
  if (cut == 2 && path[1] == ':') return path.substr(0, 3);  // "C:\" keeps its backslash
  if (cut < 2) return ".";
  return path.substr(0, cut);
}

}  // namespace mi
