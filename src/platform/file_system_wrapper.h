// Forwards every call to another file system, so that a test double overrides only the calls
// it is about.
#pragma once

#include "platform/file_system.h"

namespace mi {

class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  Result<EntryKind> Stat(const std::string& path) override { return target_.Stat(path); }
  Result<std::vector<DirEntry>> ListEntries(const std::string& folder) override { return target_.ListEntries(folder); }
  Result<std::vector<std::string>> ListFiles(const std::string& folder) override { return target_.ListFiles(folder); }
  Status VisitEntries(const std::string& folder, const std::function<void(const EntryView&)>& visit) override {
    return target_.VisitEntries(folder, visit);
  }
  Result<std::string> ReadFileAtMost(const std::string& path, uint64_t max_size) override {
    return target_.ReadFileAtMost(path, max_size);
  }
  Status WriteFile(const std::string& path, const std::string& data) override { return target_.WriteFile(path, data); }
  Status AppendFile(const std::string& path, const std::string& data) override { return target_.AppendFile(path, data); }
  Status CopyOneFile(const std::string& source, const std::string& destination) override {
    return target_.CopyOneFile(source, destination);
  }
  void CopyAhead(const std::vector<std::pair<std::string, std::string>>& copies) override { target_.CopyAhead(copies); }
  void DropCopiesAhead() override { target_.DropCopiesAhead(); }
  Status CopyFiles(const std::string& from_folder, const std::vector<std::string>& names,
                   const std::string& to_folder) override {
    return target_.CopyFiles(from_folder, names, to_folder);
  }
  Status MoveFiles(const std::string& from_folder, const std::string& to_folder,
                   const std::vector<std::pair<std::string, std::string>>& moves) override {
    return target_.MoveFiles(from_folder, to_folder, moves);
  }
  Status RenameThrough(const std::string& folder, const std::string& via,
                       const std::vector<std::pair<std::string, std::string>>& moves) override {
    return target_.RenameThrough(folder, via, moves);
  }
  Status CreateFolder(const std::string& path) override { return target_.CreateFolder(path); }
  Status DeleteFile(const std::string& path) override { return target_.DeleteFile(path); }
  Status DeleteFolder(const std::string& path) override { return target_.DeleteFolder(path); }
  Status Rename(const std::string& from, const std::string& to) override { return target_.Rename(from, to); }
  Status RemoveEmptyFolder(const std::string& path) override { return target_.RemoveEmptyFolder(path); }
  Result<std::string> FileId(const std::string& path) override { return target_.FileId(path); }
  Status Flush(const std::string& path) override { return target_.Flush(path); }
  Result<std::string> FindFirst(const std::string& folder, const std::string& pattern) override {
    return target_.FindFirst(folder, pattern);
  }
  std::string DisplayPath(const std::string& path) const override { return target_.DisplayPath(path); }
  std::string ResolvedPath(const std::string& path) override { return target_.ResolvedPath(path); }

 protected:
  FileSystem& target_;
};

}  // namespace mi
