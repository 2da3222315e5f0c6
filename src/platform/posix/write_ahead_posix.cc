// Copies written ahead on a thread of their own (copies_ahead.h), and put in place when the
// copy is asked for.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/posix/file_system_posix.h"
#include "platform/posix/native_path.h"

namespace mi {

void PosixFileSystem::WriteAhead(const std::vector<std::pair<std::string, std::string>>& copies) {
  ahead_.reset();
  // Run as root, each copy is made with its course owner's rights, which a thread of its own
  // would not have: they are made one by one.
  if (!unnamed_files_ || copies.empty() || (identity_.as_root() && confine_.changes_confined())) return;
  // Each copy written ahead holds a descriptor open until it is taken: a quarter of what the
  // process may hold at most, so that the installer's own files always find one.
  size_t most = 256;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    most = std::min<size_t>(most, limit.rlim_cur / 4);
  }
  std::vector<std::pair<std::string, CopiesAhead::Copy>> ahead;
  ahead.reserve(std::min(copies.size(), most));
  for (const auto& [from, to] : copies) {
    if (ahead.size() == most) break;
    const std::string destination = ToSlashes(to);
    std::string source = ToSlashes(from);
    // A package's file is read beneath the package folder, as CopyOneFile reads it.
    std::string_view relative;
    std::string beneath = BeneathReads(source, &relative) ? std::string(relative) : std::string();
    ahead.push_back({to, {std::move(source), std::string(FolderPart(destination)), std::move(beneath)}});
  }
  if (!ahead.empty()) ahead_ = std::make_unique<CopiesAhead>(std::move(ahead), confine_.reads_root_fd());
}

void PosixFileSystem::DropWrittenAhead() { ahead_.reset(); }

bool PosixFileSystem::TakeCopyAhead(const std::string& source, const std::string& destination) {
  // After a renumbering, the copies go into the folder at hand: as a rename does, the kept names
  // say whether the name is free, and the file is linked in from the open folder.
  std::string& target = rename_target_;
  AssignSlashes(destination, &target);
  bool free_name = false;
  uint32_t name_hash = 0;
  const bool looked_up = names_.KnownSpelling(&target, &free_name, &name_hash);
  if (looked_up ? !free_name : Exists(target)) return false;  // a copy that replaces a file goes the usual way
  const std::string_view dir = FolderPart(target);
  Fd written = ahead_->Take(destination, ToSlashes(source), dir);
  if (written.get() < 0) return false;
  WindowsNames::Names* names = looked_up ? names_.AtHand(dir) : nullptr;
  const int folder_fd = names != nullptr ? OpenFolder(*names, dir) : AT_FDCWD;
  std::string pinned;
  if (folder_fd == AT_FDCWD && !Pin(target, &pinned)) return false;
  const char* name = folder_fd == AT_FDCWD ? pinned.c_str() : NamePart(target).data();
  Fallback fallback = Fallback::kNone;
  if (LinkUnnamed(written, folder_fd, name, &fallback) != 0 || fallback != Fallback::kNone) {
    if (fallback == Fallback::kCannotLink) unnamed_files_ = false;
    return false;
  }
  names_.Noted(target, true);
  ++copies_taken_ahead_;
  return true;
}

}  // namespace mi
