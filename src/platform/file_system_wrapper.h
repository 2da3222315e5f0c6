// Forwards every call to another file system, so that a test double overrides only the calls
// it is about.
#pragma once

#include "platform/file_system.h"

namespace mi {

// `Interface` is FileSystem or an interface built on it, whose own methods the class that
// derives implements.
template <typename Interface>
class FileSystemWrapperOf : public Interface {
 public:
  // Keeps a reference and owns nothing, so `target` must outlive the wrapper. It is a plain
  // FileSystem even where `Interface` is BatchFileSystem: a FileByFile built over a file system
  // with batches of its own still works one file at a time.
  explicit FileSystemWrapperOf(FileSystem& target) : target_(target) {}

  Result<EntryKind> Stat(const std::string& path) override { return target_.Stat(path); }
  Result<std::vector<DirEntry>> ListEntries(const std::string& folder) override { return target_.ListEntries(folder); }
  // ReadFile is not virtual and calls this method with UINT64_MAX, so a class that overrides this
  // one changes ReadFile as well.
  Result<std::string> ReadFileAtMost(const std::string& path, uint64_t max_size) override {
    return target_.ReadFileAtMost(path, max_size);
  }
  Status WriteFile(const std::string& path, const std::string& data) override { return target_.WriteFile(path, data); }
  Status AppendFile(const std::string& path, const std::string& data) override { return target_.AppendFile(path, data); }
  // The copy runs wholly inside the target, whose inner steps do not come back through this
  // object: overriding WriteFile or Rename in a derived class leaves CopyOneFile as it was.
  Status CopyOneFile(const std::string& source, const std::string& destination) override {
    return target_.CopyOneFile(source, destination);
  }
  Status CreateFolder(const std::string& path) override { return target_.CreateFolder(path); }
  Status DeleteFile(const std::string& path) override { return target_.DeleteFile(path); }
  Status DeleteFolder(const std::string& path) override { return target_.DeleteFolder(path); }
  Status Rename(const std::string& from, const std::string& to) override { return target_.Rename(from, to); }
  Status RemoveEmptyFolder(const std::string& path) override { return target_.RemoveEmptyFolder(path); }
  Result<std::string> FileId(const std::string& path) override { return target_.FileId(path); }
  Result<std::string> Attributes(const std::string& path) override { return target_.Attributes(path); }
  Status RestoreAttributes(const std::string& path, const std::string& attributes) override {
    return target_.RestoreAttributes(path, attributes);
  }
  Status Flush(const std::string& path) override { return target_.Flush(path); }
  std::string DisplayPath(const std::string& path) const override { return target_.DisplayPath(path); }
  std::string ResolvedPath(const std::string& path) override { return target_.ResolvedPath(path); }
  // The wrapper keeps no state of its own. Confinement, held folders and the acting user are set
  // on the target, and so hold for whoever else uses that same target.
  void ConfineBelow(const std::string& folder) override { target_.ConfineBelow(folder); }
  void ConfineReadsBelow(const std::string& folder) override { target_.ConfineReadsBelow(folder); }
  Result<bool> IsReadOnly(const std::string& path) override { return target_.IsReadOnly(path); }
  Status CheckCanChange(const std::string& folder) override { return target_.CheckCanChange(folder); }
  Result<HeldFolderInfo> HoldFolder(const std::string& path) override { return target_.HoldFolder(path); }
  Status CreatePrivateFolder(const std::string& path) override { return target_.CreatePrivateFolder(path); }
  Owner ActingAs() override { return target_.ActingAs(); }
  Status ActAs(const Owner& owner) override { return target_.ActAs(owner); }
  void ActAsSelf() override { target_.ActAsSelf(); }
  Status CheckNotHeld(const std::string& path) override { return target_.CheckNotHeld(path); }

 protected:
  // Protected so that an override can call the target directly; calling its own method of the same
  // name instead would recurse without end.
  FileSystem& target_;
};

using FileSystemWrapper = FileSystemWrapperOf<FileSystem>;

}  // namespace mi
