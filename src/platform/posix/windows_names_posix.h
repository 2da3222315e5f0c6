// Windows names on a POSIX file system: a path component that does not exist with its exact
// spelling is found in another letter case. The names of each folder looked into are read once
// and kept in step with the file system's own changes, so that looking for a name in another
// letter case, or for one that does not exist, does not read the folder again; a change made by
// anyone else shows in the folder's time and is read anew.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/posix/io_posix.h"
#include "platform/posix/name_set.h"

namespace mi {

class WindowsNames {
 public:
  // The names of one folder: each once, found in any letter case, as it is spelt on disk (of
  // names that differ only in letter case, the first in listing order).
  struct Names {
    struct timespec mtime {};
    ino_t inode = 0;
    bool case_twins = false;  // names that differ only in letter case
    bool ours = false;        // the folder's time changed since through our own change
    NameSet spelled;
    Fd folder;  // the folder itself, once renames within it name their files from it
  };

  // The POSIX path that `path` (a Windows path) names: slashes, and each component in the
  // letter case it has on disk where the exact spelling does not exist. `exists`, when given,
  // tells whether something stands at the resolved path.
  std::string Resolve(const std::string& path, bool* exists = nullptr);

  // Spells the last component of `*native` as the names kept for its folder do, when the folder
  // at hand is the one last looked at; else the whole path as Resolve gives it. From the kept
  // names, `*free` says whether they hold it in no letter case and `*hash` is the name's
  // NameSet hash, and it returns true; both are left as they are otherwise.
  bool KnownSpelling(std::string* native, bool* free, uint32_t* hash);

  // The names kept for `dir` when it is the folder at hand and no two of its names differ only in
  // letter case: a rename or a copy into it then names its file from the open folder. Else null.
  Names* AtHand(std::string_view dir);

  // Keeps the names of the folder of `native` in step after the file system added or removed it.
  void Noted(const std::string& native, bool added);
  // The same for a file renamed from `source` to `target`.
  void NotedRename(const std::string& source, const std::string& target);
  // Forgets the names kept for the folder `native`, once it is removed; ForgetAll, for every
  // folder (a tree removed).
  void Forget(const std::string& native);
  void ForgetAll();

 private:
  // The names of `dir`, read anew when the folder changed since (`st` is its stat()).
  Names& NamesOf(const std::string& dir, const struct stat& st);
  std::string FindNoCase(const std::string& folder, const std::string& name, const struct stat& st);
  std::string ResolveNative(std::string native, bool* exists);
  // The names kept for `dir`, if any.
  Names* KeptNamesOf(std::string_view dir);

  std::unordered_map<std::string, Names> names_;
  std::string last_dir_;
  Names* last_names_ = nullptr;
};

// Whether no file could ever have the native path `native`: a name or a path longer than the
// system takes. (Names are looked up in the folder's listing, which never asks the system about
// them.)
bool TooLongToExist(const std::string& native);

}  // namespace mi
