// The file system of a POSIX machine, following Windows rules: backslashes are separators,
// letter case is ignored where the exact spelling does not exist, names starting with a dot are
// hidden, and a file without its owner's write permission is read-only.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <optional>
#include <vector>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/copy_ahead.h"
#include "platform/file_system.h"
#include "platform/posix/name_set.h"
#include "platform/names.h"
#include "platform/posix/copies_ahead.h"
#include "platform/posix/identity_posix.h"
#include "platform/posix/io_posix.h"

namespace mi {

class PosixFileSystem : public FileSystem, public CopyAhead {
 public:
  Result<EntryKind> Stat(const std::string& path) override;
  Result<std::vector<DirEntry>> ListEntries(const std::string& folder) override;
  Result<std::string> ReadFileAtMost(const std::string& path, uint64_t max_size) override;
  Status WriteFile(const std::string& path, const std::string& data) override;
  Status AppendFile(const std::string& path, const std::string& data) override;
  Status CopyOneFile(const std::string& source, const std::string& destination) override;
  void WriteAhead(const std::vector<std::pair<std::string, std::string>>& copies) override;
  void DropWrittenAhead() override;
  Status CreateFolder(const std::string& path) override;
  Status DeleteFile(const std::string& path) override;
  Status DeleteFolder(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status RemoveEmptyFolder(const std::string& path) override;
  Status Flush(const std::string& path) override;
  Result<std::string> FileId(const std::string& path) override;
  // "MODE:UID:GID", the mode in octal. Restored through the file opened without following a
  // link: its permission bits always, its owner and group as root (a group of this user's own
  // otherwise, where it differs).
  Result<std::string> Attributes(const std::string& path) override;
  Status RestoreAttributes(const std::string& path, const std::string& attributes) override;
  std::string DisplayPath(const std::string& path) const override;
  // Each component in the letter case it has on disk, as Resolve spells it, where the folder is
  // there: the lock, the journal and the courses are then all found in the one folder.
  std::string ResolvedPath(const std::string& path) override;
  // Every change below `folder` goes through its folders opened beneath it (openat2's
  // RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS where the kernel has them, one component at a time
  // without following links otherwise), named as /proc/self/fd/N/NAME where /proc is there.
  void ConfineBelow(const std::string& folder) override;
  // Every file read below `folder` is opened beneath its held descriptor (openat2's
  // RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS, or one component at a time without following
  // links), as are the files that copies written ahead read from it; its folders are listed
  // through descriptors opened the same way.
  void ConfineReadsBelow(const std::string& folder) override;
  Result<bool> IsReadOnly(const std::string& path) override;
  Status CheckCanChange(const std::string& folder) override;
  // A held folder is an open descriptor (O_PATH, never through a link); what lies in it is
  // named as /proc/self/fd/N/NAME, once its name is checked still to lead to it.
  Result<HeldFolderInfo> HoldFolder(const std::string& path) override;
  Status CreatePrivateFolder(const std::string& path) override;
  Owner ActingAs() override;
  // Root only: the user's file-system ids and groups (setfsuid, setfsgid, setgroups).
  Status ActAs(const Owner& owner) override;
  void ActAsSelf() override;
  // A file open in another program is renamed and removed all the same here: nothing holds one.
  Status CheckNotHeld(const std::string&) override { return Status::Ok(); }

  // Whether a new file is written unnamed and linked in once whole, where the system can (on by
  // default), rather than under a temporary name beside it. Off, every file goes the named way.
  void WriteNewFilesUnnamed(bool on) { unnamed_files_ = on; }

  // How many copies CopyOneFile took as WriteAhead had written them.
  size_t copies_taken_ahead() const { return copies_taken_ahead_; }

  // The POSIX path that `path` names: slashes, and each component in the letter case it has on
  // disk where the exact spelling does not exist.
  // `exists`, when given, tells whether something stands at the resolved path.
  std::string Resolve(const std::string& path, bool* exists = nullptr);

 private:
  // The names of a folder by their letters in one case, read once and kept in step with this
  // file system's own changes, so that looking for a name in another letter case does not read
  // the folder again; a change made by anyone else shows in the folder's time and is read anew.
  // Each name once, found in any letter case, as it is spelt on disk (of names that differ
  // only in letter case, the first in listing order).
  using SpelledNames = NameSet;
  struct Names {
    struct timespec mtime {};
    ino_t inode = 0;
    bool case_twins = false;  // names that differ only in letter case
    bool ours = false;        // the folder's time changed since through our own change
    SpelledNames spelled;
    Fd folder;  // the folder itself, once renames within it name their files from it
  };
  // The names of `dir`, read anew when the folder changed since (`st` is its stat()).
  Names& NamesOf(const std::string& dir, const struct stat& st);
  std::string FindNoCase(const std::string& folder, const std::string& name, const struct stat& st);
  std::string ResolveNative(std::string native, bool* exists);
  // Spells the last component of `*native` as the names kept for its folder do, when the folder
  // at hand is the one last looked at; else the whole path as Resolve gives it. From the kept
  // names, `*free` says whether they hold it in no letter case and `*hash` is the name's
  // NameSet hash, and it returns true; both are left as they are otherwise.
  bool KnownSpelling(std::string* native, bool* free, uint32_t* hash);
  // The names kept for `dir` when it is the folder at hand and no two of its names differ only in
  // letter case: a rename or a copy into it then names its file from the open folder. Else null.
  Names* NamesAtHand(std::string_view dir);
  // The open folder whose names `names` are (`dir`), for calls that name files from it, opened
  // once; AT_FDCWD when it cannot be opened or is no longer that folder.
  int OpenFolder(Names& names, std::string_view dir);
  // Whether `native` lies below the confining folder, and its path from there.
  bool Beneath(std::string_view native, std::string_view* relative) const;
  // The folder `relative` (below the confining folder) opened beneath it, kept for the next
  // call; -1 with errno set where a link or a step out is on its way.
  int FolderBeneath(std::string_view relative);
  // `native` as the path to give the system: through its folder opened beneath the confining
  // folder where it lies below it, else itself. False with errno set where it cannot be reached
  // so (ELOOP: a link on the way; EXDEV: a step out).
  bool Pin(const std::string& native, std::string* pinned);
  // stat() and open() of a path, trying it as written first.
  int StatResolved(const std::string& path, struct stat* st);
  int OpenResolved(const std::string& path, int flags);
  // Whether `native` lies below the folder reads are confined to (and not below the confining
  // folder of the changes, nor in a held folder, which keep to their own), and its path from there.
  bool BeneathReads(std::string_view native, std::string_view* relative);
  // open() of a native path: beneath the folder of the reads, pinned, or as it is.
  int OpenNative(const std::string& native, int flags);
  // Keeps the names of the folder of `native` in step after this file system added or
  // removed it.
  void Noted(const std::string& native, bool added);
  // The same for a file renamed from `source` to `target`.
  void NotedRename(const std::string& source, const std::string& target);
  // The names kept for `dir`, if any.
  Names* KeptNamesOf(std::string_view dir);
  // Puts the copy WriteAhead wrote for `destination` in place, when there is one and it still
  // holds what `source` holds, and `destination` is free. False where the copy is to be made.
  bool TakeCopyAhead(const std::string& source, const std::string& destination);

  // Run as root, what is made in a course is made with the rights of the course folder's owner
  // (the folder directly below the confining one), so that it is theirs and holds only what they
  // may read; what is made directly in the confining folder, with its owner's. Not while acting
  // as another user, nor for what goes into a held folder (the run's own journal). The scope
  // goes back to root's own rights when it ends.
  class CourseScope {
   public:
    CourseScope() = default;
    explicit CourseScope(PosixFileSystem* fs) : fs_(fs) {}
    CourseScope(CourseScope&& other) noexcept : fs_(other.fs_) { other.fs_ = nullptr; }
    CourseScope& operator=(CourseScope&& other) noexcept;
    ~CourseScope();
    bool active() const { return fs_ != nullptr; }

   private:
    PosixFileSystem* fs_ = nullptr;
  };
  CourseScope ActForCourse(const std::string& native_target);
  // This process's own file-system identity (its ids and groups), looked up before the first
  // switch away from it, and going back to it.
  const FileIdentity& OwnIdentity();
  void BackToOwnIdentity();

  // A folder held by HoldFolder or CreatePrivateFolder, by its native path.
  struct Held {
    Fd fd;
    dev_t dev = 0;
    ino_t ino = 0;
  };
  Held* HeldFolder(std::string_view native_folder);
  // `leaf` in the held folder, as the path to give the system; false with errno ESTALE where
  // the folder's name no longer leads to the folder held.
  bool PinHeld(const Held& held, std::string_view native_folder, std::string_view leaf, std::string* pinned);
  // Lets go of the held folders at or below `native`, once it is removed.
  void ReleaseHeld(std::string_view native);

  std::unordered_map<std::string, Names> names_;
  std::string last_dir_;
  Names* last_names_ = nullptr;
  std::string rename_source_, rename_target_;  // Rename's native paths
  bool unnamed_files_ = true;
  std::unique_ptr<CopiesAhead> ahead_;
  size_t copies_taken_ahead_ = 0;
  const bool as_root_ = ::geteuid() == 0;
  std::string root_;          // the confining folder, native; empty: none
  Fd root_fd_;
  std::string pinned_dir_;    // the folder below it whose descriptor is kept, and that descriptor
  Fd pinned_fd_;
  Fd target_folder_;          // a rename's target folder, apart from its source's
  std::string pinned_source_, pinned_target_;
  bool proc_ = true;          // whether /proc/self/fd names open folders
  std::string read_root_;     // the folder reads are confined below, native; empty: none
  Fd read_root_fd_;
  std::map<std::string, Held, std::less<>> held_;
  bool acting_other_ = false;          // ActAs switched to another user
  std::optional<FileIdentity> own_identity_;
  std::map<uid_t, gid_t> groups_seen_;  // a user's group as their folders show it
  std::map<uid_t, FileIdentity> course_owners_;  // the identities ActForCourse acted with
};

}  // namespace mi
