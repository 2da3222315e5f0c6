// A file system held in memory, for tests. It honours the same contract as the real ones
// (letter case, hidden entries, read-only files, failures) and records every change made to it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace mi {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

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
  Status Flush(const std::string& path) override;
  Result<std::string> FileId(const std::string& path) override;
  // Its read-only mark and its owner's id ("ro=1;owner=ID"); the owner is given back only while
  // this file system may act as others.
  Result<std::string> Attributes(const std::string& path) override;
  Status RestoreAttributes(const std::string& path, const std::string& attributes) override;
  Result<bool> IsReadOnly(const std::string& path) override;
  // A folder set read-only stands for one this user may not change.
  Status CheckCanChange(const std::string& folder) override;
  std::string DisplayPath(const std::string& path) const override { return path; }
  // Each component of an existing folder's path spelt as the folder holds it, the separators
  // as given; the path as it is where there is no such folder.
  std::string ResolvedPath(const std::string& path) override;
  // Every entry is owned by whoever acted when it was made (the user "me" unless set).
  Result<HeldFolderInfo> HoldFolder(const std::string& path) override;
  Status CreatePrivateFolder(const std::string& path) override;
  Owner ActingAs() override { return acting_; }
  // Refused unless AllowActingAsOthers was set, as for a user who is no administrator.
  Status ActAs(const Owner& owner) override;
  void ActAsSelf() override { acting_ = self_; }
  // A file set held open (SetHeldOpen) stands for one another program has open.
  Status CheckNotHeld(const std::string& path) override;
  // Holds no links, so every read is beneath its folders already; the folder is kept, for a
  // test to see which one a run confined its reads below.
  void ConfineReadsBelow(const std::string& folder) override { reads_confined_below_ = folder; }
  const std::string& reads_confined_below() const { return reads_confined_below_; }
  // Holds no links either, so every change is beneath its folders already; the folder is kept
  // as for the reads.
  void ConfineBelow(const std::string& folder) override { confined_below_ = folder; }
  const std::string& confined_below() const { return confined_below_; }

  // Test set-up: creates the folders along the way.
  void AddFile(const std::string& path, const std::string& data = "");
  void AddFolder(const std::string& path);
  void SetReadOnly(const std::string& path, bool read_only);
  void SetHidden(const std::string& path, bool hidden);
  void SetOwner(const std::string& path, const Owner& owner);
  void SetHeldOpen(const std::string& path) { held_open_.push_back(path); }
  // Who this file system's user is (the user "me" unless set), and whether they may act as others.
  void SetSelf(const Owner& self) { self_ = acting_ = self; }
  void AllowActingAsOthers(bool allowed) { may_act_as_others_ = allowed; }
  // The owner of an entry; none where there is no entry.
  std::optional<Owner> OwnerOf(const std::string& path) const;

  // Every entry below `folder` as "relative\path" (folders end with a backslash) mapped to the
  // file's content: a whole tree in one comparable value.
  std::map<std::string, std::string> Snapshot(const std::string& folder = "") const;

  // One line per change made through the interface: "copy a -> b", "delete a", "mkdir a", ...
  const std::vector<std::string>& changes() const { return changes_; }
  void ClearChanges() { changes_.clear(); }

 private:
  struct Node;
  Node* Find(const std::string& path) const;
  Result<Node*> Parent(const std::string& path, const char* operation, std::string* name);

  std::unique_ptr<Node> root_;
  std::vector<std::string> changes_;
  long next_id_ = 0;
  Owner self_{"me", "me"};
  Owner acting_{"me", "me"};
  bool may_act_as_others_ = false;
  std::vector<std::string> held_open_;
  std::string reads_confined_below_;
  std::string confined_below_;
};

}  // namespace mi
