// Files that another program has open for a moment: an antivirus scanning each copy as it is
// written, a search indexer, the shell showing a page. Windows refuses a change to such a file
// (a sharing or lock violation) where Linux would not; the hold most often ends within a second.
// Each operation that meets one is tried again with a growing pause, about two seconds in all,
// before the failure counts; one that lasts longer is named, with the program that holds the
// file where the system can say.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/file_system_wrapper.h"
#include "platform/status.h"

namespace mi {

// The time and the pause between tries, apart so that tests can count the pauses without
// waiting them out.
class RetryClock {
 public:
  virtual ~RetryClock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};
RetryClock& SystemRetryClock();

struct RetryPolicy {
  uint32_t first_pause_ms = 10;    // doubled after each try...
  uint32_t longest_pause_ms = 250;  // ...up to this
  uint32_t give_up_after_ms = 2000;  // no try is begun after this long since the first
};

// Whether another try may succeed where `error` failed: a file held open by another program;
// and, where `denied_too`, access denied, as Windows says it of a file just written while a
// scan of it is under way.
inline bool WorthAnotherTry(const Error& error, bool denied_too) {
  return error.kind == ErrorKind::kInUse || (denied_too && error.kind == ErrorKind::kAccessDenied);
}

// Runs `op` (returning a Status or a Result) until it succeeds, fails otherwise than
// WorthAnotherTry says, or the policy's time is up; returns its last outcome.
template <typename Op>
auto RetryWhileInUse(RetryClock& clock, const RetryPolicy& policy, bool denied_too, Op&& op) -> decltype(op()) {
  const uint64_t start = clock.NowMs();
  uint32_t pause = policy.first_pause_ms;
  for (;;) {
    auto outcome = op();
    if (outcome.ok() || !WorthAnotherTry(outcome.error(), denied_too)) return outcome;
    const uint64_t elapsed = clock.NowMs() - start;
    if (elapsed >= policy.give_up_after_ms) return outcome;
    clock.SleepMs(static_cast<uint32_t>(std::min<uint64_t>(pause, policy.give_up_after_ms - elapsed)));
    pause = std::min(pause * 2, policy.longest_pause_ms);
  }
}

// A file system whose every operation is tried again, as RetryWhileInUse does, where the file
// it concerns is held open by another program, and where access to a file this run wrote
// itself is denied. A hold that outlasts the tries fails with kInUse, its reason saying that
// another program has the file open and which, as `holders` tells it (empty where the system
// cannot say).
class InUseRetryingFileSystem : public FileSystemWrapper {
 public:
  using Holders = std::function<std::string(const std::string& path)>;
  explicit InUseRetryingFileSystem(FileSystem& target, Holders holders = {}, RetryClock& clock = SystemRetryClock(),
                                   RetryPolicy policy = {})
      : FileSystemWrapper(target), holders_(std::move(holders)), clock_(clock), policy_(policy) {}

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
  Result<std::string> Attributes(const std::string& path) override;
  Status RestoreAttributes(const std::string& path, const std::string& attributes) override;
  Status Flush(const std::string& path) override;
  Result<HeldFolderInfo> HoldFolder(const std::string& path) override;
  Status CreatePrivateFolder(const std::string& path) override;
  // A look, never tried again: a hold is named as a lasting one is.
  Status CheckNotHeld(const std::string& path) override;

 private:
  // `op` tried as RetryWhileInUse does (access denied too where `written`); a hold that lasts
  // said as such, naming the program that holds `path`.
  template <typename Op>
  auto Retried(const std::string& path, bool written, Op&& op) -> decltype(op());
  Error Held(Error error, const std::string& path) const;
  // Whether this run wrote the file at `path`, or a file in the folder `path`.
  bool Wrote(const std::string& path) const;
  void NoteWritten(const std::string& path);

  Holders holders_;
  RetryClock& clock_;
  RetryPolicy policy_;
  std::unordered_set<std::string> written_;          // files this run wrote
  std::unordered_set<std::string> written_folders_;  // the folders that hold them
};

}  // namespace mi
