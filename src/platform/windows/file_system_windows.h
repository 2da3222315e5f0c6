// The file system of Windows, through its wide functions: paths in UTF-8 here, of any length, letter
// case ignored by the system itself, hidden and system files hidden, read-only files kept.
#pragma once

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
  Status Flush(const std::string& path) override;
  std::string DisplayPath(const std::string& path) const override { return path; }
  std::string ResolvedPath(const std::string& path) override;
  Result<bool> IsReadOnly(const std::string& path) override;
  Status CheckCanChange(const std::string& folder) override;
};

}  // namespace mi
