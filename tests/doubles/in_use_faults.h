// A file system on which renames meet a file that another program holds open: from the
// `first`th rename on (counted from 1), `count` renames fail as Windows fails them then, with a
// sharing violation; every other operation goes through.
#pragma once

#include <string>

#include "platform/file_system_wrapper.h"
#include "platform/in_use_retry.h"

namespace mi::testing {

class HeldRenamesFileSystem : public FileSystemWrapper {
 public:
  HeldRenamesFileSystem(FileSystem& target, int first, int count) : FileSystemWrapper(target), first_(first), count_(count) {}

  Status Rename(const std::string& from, const std::string& to) override {
    ++renames_;
    if (renames_ >= first_ && renames_ < first_ + count_) {
      ++refused_;
      return MakeError(ErrorKind::kInUse, "rename the file", from,
                       "The process cannot access the file because it is being used by another process");
    }
    return target_.Rename(from, to);
  }

  int renames() const { return renames_; }  // tried, refused or not
  int refused() const { return refused_; }

 private:
  int first_, count_;
  int renames_ = 0, refused_ = 0;
};

// A clock that only moves when the run pauses: the tries' pauses are counted, never waited out.
class FakeRetryClock : public RetryClock {
 public:
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override {
    now_ += ms;
    ++pauses_;
  }
  uint64_t now() const { return now_; }
  int pauses() const { return pauses_; }

 private:
  uint64_t now_ = 1000;
  int pauses_ = 0;
};

}  // namespace mi::testing
