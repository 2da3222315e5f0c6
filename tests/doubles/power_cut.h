// A power cut, for tests: a file system that keeps, beside the changes made to a memory file
// system, which of them a machine that stops would keep. A Flush makes every change made so
// far to its volume (the drive, "C:") durable; the changes after it are lost in a cut, or
// kept in part, in the order they were made, as a journaling file system keeps them. The cut
// comes at a chosen Flush, before it is done (an exception that nothing in the installer
// catches), or after the run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "doubles/fault_injection.h"
#include "doubles/memory_file_system.h"

namespace mi::testing {

class PowerCutFileSystem : public FileSystemWrapper {
 public:
  // `cut_at`: the Flush, counted from 1, at which the power goes; 0 for none.
  PowerCutFileSystem(MemoryFileSystem& target, int cut_at) : FileSystemWrapper(target), cut_at_(cut_at) {}

  Status WriteFile(const std::string& path, const std::string& data) override {
    return Log(path, [=](FileSystem& fs) { return fs.WriteFile(path, data); });
  }
  Status AppendFile(const std::string& path, const std::string& data) override {
    return Log(path, [=](FileSystem& fs) { return fs.AppendFile(path, data); });
  }
  Status CopyOneFile(const std::string& source, const std::string& destination) override {
    return Log(destination, [=](FileSystem& fs) { return fs.CopyOneFile(source, destination); });
  }
  Status CreateFolder(const std::string& path) override {
    return Log(path, [=](FileSystem& fs) { return fs.CreateFolder(path); });
  }
  Status CreatePrivateFolder(const std::string& path) override {
    return Log(path, [=](FileSystem& fs) { return fs.CreatePrivateFolder(path); });
  }
  Status DeleteFile(const std::string& path) override {
    return Log(path, [=](FileSystem& fs) { return fs.DeleteFile(path); });
  }
  Status DeleteFolder(const std::string& path) override {
    return Log(path, [=](FileSystem& fs) { return fs.DeleteFolder(path); });
  }
  Status Rename(const std::string& from, const std::string& to) override {
    return Log(from, [=](FileSystem& fs) { return fs.Rename(from, to); });
  }
  Status RemoveEmptyFolder(const std::string& path) override {
    return Log(path, [=](FileSystem& fs) { return fs.RemoveEmptyFolder(path); });
  }
  Status Flush(const std::string& path) override {
    if (++flushes_ == cut_at_) throw SimulatedCrash{};
    const std::string volume = Volume(path);
    for (Change& change : changes_) {
      if (change.volume == volume) change.durable = true;
    }
    return target_.Flush(path);
  }

  bool cut() const { return cut_at_ > 0 && flushes_ >= cut_at_; }
  // The changes made since their volume was last flushed.
  size_t pending() const {
    size_t count = 0;
    for (const Change& change : changes_) count += change.durable ? 0 : 1;
    return count;
  }
  // Makes on `disk`, which holds what the machine held before the run, the changes that a cut
  // now leaves on it: every durable one, and the first `kept` of the others.
  void Survivors(FileSystem& disk, size_t kept) const {
    for (const Change& change : changes_) {
      if (!change.durable && kept == 0) continue;
      if (!change.durable) --kept;
      (void)change.redo(disk);
    }
  }

 private:
  struct Change {
    std::string volume;
    std::function<Status(FileSystem&)> redo;
    bool durable = false;
  };
  static std::string Volume(const std::string& path) { return path.substr(0, path.find('\\')); }
  Status Log(const std::string& path, std::function<Status(FileSystem&)> change) {
    Status status = change(target_);
    if (status.ok()) changes_.push_back({Volume(path), std::move(change), false});
    return status;
  }

  int cut_at_;
  int flushes_ = 0;
  std::vector<Change> changes_;
};

}  // namespace mi::testing
