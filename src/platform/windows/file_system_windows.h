// The file system of Windows, through its wide functions: paths in UTF-8 here, of any length, letter
// case ignored by the system itself, hidden and system files hidden, read-only files kept.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace mi {

class WindowsFileSystem : public FileSystem {
 public:
  Result<EntryKind> Stat(const std::string& path) override;
  Result<std::vector<DirEntry>> ListEntries(const std::string& folder) override;
  Result<std::string> ReadFileAtMost(const std::string& path, uint64_t max_size) override;
  Status WriteFile(const std::string& path, const std::string& data) override;
  Status AppendFile(const std::string& path, const std::string& data) override;
  Status CopyOneFile(const std::string& source, const std::string& destination) override;
  Status CreateFolder(const std::string& path) override;
  Status DeleteFile(const std::string& path) override;
  Status DeleteFolder(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status RemoveEmptyFolder(const std::string& path) override;
  Result<std::string> FileId(const std::string& path) override;
  // The file's read-only, hidden, system and archive attributes, in hexadecimal.
  Result<std::string> Attributes(const std::string& path) override;
  Status RestoreAttributes(const std::string& path, const std::string& attributes) override;
  Status Flush(const std::string& path) override;
  std::string DisplayPath(const std::string& path) const override { return path; }
  std::string ResolvedPath(const std::string& path) override;
  Result<bool> IsReadOnly(const std::string& path) override;
  Status CheckCanChange(const std::string& folder) override;
  Result<HeldFolderInfo> HoldFolder(const std::string& path) override;
  Status CreatePrivateFolder(const std::string& path) override;
  Owner ActingAs() override;
  Status ActAs(const Owner& owner) override;
  void ActAsSelf() override;
  // Opened for deletion, as a rename or a removal would, and closed at once.
  Status CheckNotHeld(const std::string& path) override;
  // Windows opens by path only: a read below the folder looks at each folder on its way, and
  // at the file, for a link or junction just before it opens the file, and refuses one.
  void ConfineReadsBelow(const std::string& folder) override;
  // Every folder from `folder` down to the one a change is made in is opened once and held, so
  // that no other program may rename, remove or replace it while the run lasts; each is checked,
  // when it is first held and before each change, to be no symbolic link or junction.
  void ConfineBelow(const std::string& folder) override;

 private:
  // Refuses `path`, naming it, where a folder between the confining folder and it, or it
  // itself, is a reparse point.
  Status CheckNoLinkOnTheWay(const std::string& path, const std::string& operation);

  // Holds each folder on the way from the confining folder to `path`'s folder (and `path`
  // itself where `path_is_folder`), refusing, naming it, one that is a reparse point or that
  // steps out of the confining folder. Nothing where no folder confines the changes.
  Status HoldWayTo(const std::string& path, const std::string& operation, bool path_is_folder = false);
  // Lets go of the folder `folder` and every held folder below it, before it is removed or
  // renamed by this run.
  void ReleaseHeld(const std::string& folder);

  std::string read_root_;  // the folder reads are confined below; empty: none
  // The files written since the last Flush, whose content it makes durable.
  std::vector<std::wstring> unflushed_;
  struct HeldBeneath;      // the confining folder and the folders held below it
  std::shared_ptr<HeldBeneath> held_beneath_;
};

}  // namespace mi
