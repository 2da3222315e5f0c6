// A file system held in memory, for tests. It honours the same contract as the real ones
// (letter case, hidden entries, read-only files, failures) and records every change made to it.
#pragma once

#include <map>
#include <memory>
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
  Result<bool> IsReadOnly(const std::string& path) override;
  // A folder set read-only stands for one this user may not change.
  Status CheckCanChange(const std::string& folder) override;
  std::string DisplayPath(const std::string& path) const override { return path; }


  // Test set-up: creates the folders along the way.
  void AddFile(const std::string& path, const std::string& data = "");
  void AddFolder(const std::string& path);
  void SetReadOnly(const std::string& path, bool read_only);
  void SetHidden(const std::string& path, bool hidden);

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
};

}  // namespace mi
