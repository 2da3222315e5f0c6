// Native (slash-separated) paths: a Windows path spelt with slashes, and the parts of one
// without copying them: shared by the POSIX file system's pieces, which ask for them thousands
// of times in a renumbering.
#pragma once

#include <string.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/posix/io_posix.h"

namespace mi {

// `path` with slashes for separators, into `out` (whose room is used again).
inline void AssignSlashes(const std::string& path, std::string* out) {
  out->assign(path);
  for (char& c : *out) c = c == '\\' ? '/' : c;  // a store for every byte: the loop vectorizes
}

inline std::string ToSlashes(const std::string& path) {
  std::string out;
  AssignSlashes(path, &out);
  return out;
}

// The error of a system call on `path` (a Windows path), shown with slashes.
inline Error SystemError(int err, const std::string& operation, const std::string& path) {
  return PosixError(err, operation, ToSlashes(path));
}

// Whether anything stands at the native path `native` (a link: where what it leads to is there).
inline bool Exists(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0;
}

// The place of the last slash, or npos. The C library looks for it a vector at a time.
inline size_t LastSlash(std::string_view native) {
  const void* found = ::memrchr(native.data(), '/', native.size());
  return found == nullptr ? std::string_view::npos : static_cast<const char*>(found) - native.data();
}

// The folder that holds what `native` names ("." for a bare name, "/" directly below the root),
// and the name itself.
inline std::string_view FolderPart(std::string_view native) {
  const size_t cut = LastSlash(native);
  if (cut == std::string_view::npos) return ".";
  return cut == 0 ? std::string_view("/") : native.substr(0, cut);
}
inline std::string_view NamePart(std::string_view native) { return native.substr(LastSlash(native) + 1); }

// Whether `native` lies below the folder `folder` (strictly, a slash between them), and its path
// from there.
inline bool LiesBelow(std::string_view folder, std::string_view native, std::string_view* relative) {
  if (native.size() <= folder.size() + 1 || native.compare(0, folder.size(), folder) != 0 || native[folder.size()] != '/') {
    return false;
  }
  *relative = native.substr(folder.size() + 1);
  return true;
}

// `native` without the slashes that may end it ("dir/" is "dir"; "/" stays "/").
inline std::string WithoutTrailingSlashes(std::string native) {
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

}  // namespace mi
