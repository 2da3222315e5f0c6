// The file system of a POSIX machine, following Windows rules: backslashes are separators,
// letter case is ignored where the exact spelling does not exist, names starting with a dot are
// hidden, and a file without its owner's write permission is read-only.
//
// Its pieces, each in files of its own: the Windows names and the folder names kept for them
// (windows_names_posix), the folders below which no link is followed (confine_posix), files
// written whole (atomic_write_posix), copies written ahead (write_ahead_posix, copies_ahead),
// whom it acts as and the owners it gives back (ownership_posix), the folders it holds
// (held_folders_posix); the operations themselves in file_system_posix.cc.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/copy_ahead.h"
#include "platform/file_system.h"
#include "platform/posix/confine_posix.h"
#include "platform/posix/copies_ahead.h"
#include "platform/posix/io_posix.h"
#include "platform/posix/ownership_posix.h"
#include "platform/posix/windows_names_posix.h"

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
  std::string Resolve(const std::string& path, bool* exists = nullptr) { return names_.Resolve(path, exists); }

 private:
  // The names of a folder as WindowsNames keeps them, and the open folder they are of (`dir`),
  // for calls that name files from it, opened once; AT_FDCWD when it cannot be opened or is no
  // longer that folder.
  int OpenFolder(WindowsNames::Names& names, std::string_view dir);
  // `native` as the path to give the system: in its held folder where it is in one, through its
  // folder opened beneath the confining folder where it lies below it, else itself. False with
  // errno set where it cannot be reached so (Confinement::Pin; ESTALE: a held folder replaced).
  bool Pin(const std::string& native, std::string* pinned);
  // stat() and open() of a path, trying it as written first.
  int StatResolved(const std::string& path, struct stat* st);
  int OpenResolved(const std::string& path, int flags);
  // Whether `native` lies below the folder reads are confined to (and not below the confining
  // folder of the changes, nor in a held folder, which keep to their own), and its path from there.
  bool BeneathReads(std::string_view native, std::string_view* relative);
  // open() of a native path: beneath the folder of the reads, pinned, or as it is.
  int OpenNative(const std::string& native, int flags);
  // Puts the copy WriteAhead wrote for `destination` in place, when there is one and it still
  // holds what `source` holds, and `destination` is free. False where the copy is to be made.
  bool TakeCopyAhead(const std::string& source, const std::string& destination);

  // Run as root, what is made in a course is made with the rights of the course folder's owner
  // (the folder directly below the confining one), so that it is theirs and holds only what they
  // may read; what is made directly in the confining folder, with its owner's. Not while acting
  // as another user, nor for what goes into a held folder (the run's own journal). The scope
  // goes back to root's own rights when it ends.
  using CourseScope = ActingIdentity::Scope;
  CourseScope ActForCourse(const std::string& native_target);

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

  WindowsNames names_;
  Confinement confine_;
  ActingIdentity identity_;
  std::map<std::string, Held, std::less<>> held_;
  std::string rename_source_, rename_target_;  // Rename's native paths
  Fd target_folder_;                           // a rename's target folder, apart from its source's
  std::string pinned_source_, pinned_target_;
  bool unnamed_files_ = true;
  std::unique_ptr<CopiesAhead> ahead_;
  size_t copies_taken_ahead_ = 0;
};

}  // namespace mi
