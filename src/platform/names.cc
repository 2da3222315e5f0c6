#include "platform/names.h"

#include <algorithm>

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

}  // namespace

char FoldCase(char c) { return static_cast<char>(kUpper.map[static_cast<unsigned char>(c)]); }

std::string FoldedName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = FoldCase(c);
  return out;
}

std::vector<std::string> PathComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  bool first = true;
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

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

bool ListsBefore(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  for (size_t i = 0; i < n; ++i) {
    // Upper case, as NTFS orders its folders: "A" < "_" < "b".
    if (x[i] == y[i]) continue;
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
