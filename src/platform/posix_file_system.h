// The file system of a POSIX machine, following Windows rules: backslashes are separators,
// letter case is ignored where the exact spelling does not exist, names starting with a dot are
// hidden, and a file without its owner's write permission is read-only.
#pragma once

#include "platform/file_system.h"

namespace mi {

class PosixFileSystem : public FileSystem {
 public:
  Result<EntryKind> Stat(const std::string& path) override;
  Result<std::vector<std::string>> ListFiles(const std::string& folder) override;
  Result<std::string> ReadFile(const std::string& path) override;
  Status WriteFile(const std::string& path, const std::string& data) override;
  Status CopyOneFile(const std::string& source, const std::string& destination) override;
  Status CreateFolder(const std::string& path) override;
  Status DeleteFile(const std::string& path) override;
  Status DeleteFolder(const std::string& path) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status RemoveEmptyFolder(const std::string& path) override;
  Status Flush(const std::string& path) override;
  Result<std::string> FileId(const std::string& path) override;
  std::string DisplayPath(const std::string& path) const override;

  // The POSIX path that `path` names: slashes, and each component in the letter case it has on
  // disk where the exact spelling does not exist.
  static std::string Resolve(const std::string& path);
};

}  // namespace mi
