// Files written whole or not at all: a file that replaces another is written beside it under a
// hidden name and renamed over it, and a new one is written unnamed and linked in once whole,
// so that a failure (a full disk, a stop) never leaves a half-written file at the name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/status.h"

namespace mi {

// Whether `st` is an ordinary file without its owner's write permission: read-only, as Windows
// would have it marked.
inline bool IsReadOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

// Writes the file `target` (a native path; `exists` says whether something stands there) with
// `mode`. Refuses, writing nothing, a folder or a read-only file at `target`. Otherwise writes a
// file beside it under the hidden name PartialCopyPath gives, then renames it over `target`;
// where nothing stands at `target` and `unnamed` points to true, the file is written unnamed and
// linked in once whole instead, and `*unnamed` is cleared where the system cannot link such
// files in at all. A null `unnamed`: the named way only. Errors name `operation` and `shown`.
// `fill` writes the content into the open descriptor and returns 0 or an errno value; it may run
// twice.
Status ReplaceFile(const std::string& target, bool exists, const std::string& operation, const std::string& shown,
                   mode_t mode, bool* unnamed, const std::function<int(int)>& fill);

}  // namespace mi
