// Name rules shared by every file system: letter case is ignored when names are compared or
// matched, wildcards are matched by our own matcher, and listings come in one fixed order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mi {

// The one letter-case rule of the program: names compare and sort in upper case.
char FoldCase(char c);
// `name` in the one case names are compared in, for keys of maps that ignore letter case.
std::string FoldedName(std::string_view name);
bool EqualsNoCase(std::string_view a, std::string_view b);
// A hash of `name` that names EqualsNoCase takes for one share, for sets that ignore letter case.
size_t HashNoCase(std::string_view name);

// Listing order: ascending, letter case ignored (compared in upper case, as NTFS does); names that differ only in case (possible on
// POSIX) are ordered by their bytes so that the order is total.
bool ListsBefore(std::string_view a, std::string_view b);

bool HasWildcard(std::string_view name);

// `?` matches exactly one character, `*` any run of characters, letter case ignored. As on
// Windows, a pattern ending in ".*" also matches names without that extension, so "*.*" matches
// every name.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Splits "folder\name" at its last separator (backslash, or slash in a POSIX folder taken from
// the registry): {"folder", "name"}; no separator gives {"", path}.
struct SplitPath {
  std::string folder;
  std::string name;
};
SplitPath SplitLast(std::string_view path);

// The components of a path, split at backslashes and slashes, empty ones dropped; a path
// that starts with a separator gives "" first, for its root, and a network path gives its
// "\\server\share" first.
std::vector<std::string> PathComponents(std::string_view path);

// Joins a folder and a name with exactly one backslash between them.
std::string JoinPath(std::string_view folder, std::string_view name);

// The folder of a Windows program from the path of its file in any of the forms the system gives:
// "C:\Dir\p.exe", "\\server\share\Dir\p.exe", "\\?\C:\...", "\\?\UNC\server\share\...", the
// object manager's "\??\..." and Wine's "UNC\server\share\..." (for a program started from a
// network folder), each as the plain drive or network path: "C:\Dir", "\\server\share\Dir". A
// drive's root keeps its backslash ("C:\"); "." where the path names no folder.
std::string FolderOfWindowsProgram(std::string_view program_path);

}  // namespace mi
