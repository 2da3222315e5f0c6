/*
 * Runs file operations through RetryWhileInUse and remembers which paths this run has written.
 * Before an operation, Wrote looks its path up in two sets, and the answer decides whether access
 * denied is worth another try; after a successful write, copy or folder creation the sets grow. A
 * hold that outlasts the tries passes through Held, which rewrites its reason. Calls not
 * overridden here, such as Stat and ListEntries, go straight to the target with a single try.
 */
#include "platform/in_use_retry.h"

#include <chrono>
#include <thread>

#include "platform/names.h"

namespace mi {
namespace {

// Built on the steady clock, so setting the system's time during a wait neither cuts the tries
// short nor prolongs them. Its starting point is arbitrary: only differences between two readings
// mean anything.
class SteadyRetryClock : public RetryClock {
 public:
  uint64_t NowMs() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  }
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Gives a folder one spelling in the sets, with or without a trailing backslash; a lone backslash
// is kept.
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

RetryClock& SystemRetryClock() {
  // Made on first use and kept until the program ends, so the reference given as a default
  // argument stays valid.
  static SteadyRetryClock clock;
  return clock;
}

template <typename Op>
auto InUseRetryingFileSystem::Retried(const std::string& path, bool written, Op&& op) -> decltype(op()) {
  // `op` may run many times, so it must bear repeating. With the default policy, and calls that
  // take no time, the pauses are 10, 20, 40, 80, 160, then 250 six times, then the 190 left: 13
  // tries in 2000 ms.
  auto outcome = RetryWhileInUse(clock_, policy_, written, op);
  // Access denied that outlasts the tries goes back unchanged; only a hold is reworded.
  if (!outcome.ok() && outcome.error().kind == ErrorKind::kInUse) return Held(outcome.error(), path);
  return outcome;
}

Error InUseRetryingFileSystem::Held(Error error, const std::string& path) const {
  // Asked only now, once: the system's list of programs that hold a file takes a while to make.
  const std::string holders = holders_ ? holders_(path) : std::string();
  // Only the reason is replaced; the kind stays kInUse, so callers can still test for it.
  error.reason = holders.empty() ? "another program has it open (which one, the system does not say)"
                                 : "another program has it open: " + holders;
  return error;
}

bool InUseRetryingFileSystem::Wrote(const std::string& path) const {
  const std::string trimmed = Trimmed(path);
  return written_.count(trimmed) != 0 || written_folders_.count(trimmed) != 0;
}

// Marks the file and the folder directly above it, not those further up. Nothing takes a mark
// away, not even a deletion.
void InUseRetryingFileSystem::NoteWritten(const std::string& path) {
  const std::string trimmed = Trimmed(path);
  written_.insert(trimmed);
  written_folders_.insert(SplitLast(trimmed).folder);
}

Result<std::string> InUseRetryingFileSystem::ReadFileAtMost(const std::string& path, uint64_t max_size) {
  return Retried(path, Wrote(path), [&] { return target_.ReadFileAtMost(path, max_size); });
}

Status InUseRetryingFileSystem::WriteFile(const std::string& path, const std::string& data) {
  // Wrote is asked before the write: access denied on the first write into an untouched folder
  // fails at once, while on a second write of the same file it is tried again.
  Status status = Retried(path, Wrote(path), [&] { return target_.WriteFile(path, data); });
  if (status.ok()) NoteWritten(path);
  return status;
}

Status InUseRetryingFileSystem::AppendFile(const std::string& path, const std::string& data) {
  // A hold shows when the file is opened, before any of `data` is written: a second try adds
  // it once.
  Status status = Retried(path, Wrote(path), [&] { return target_.AppendFile(path, data); });
  if (status.ok()) NoteWritten(path);
  return status;
}

Status InUseRetryingFileSystem::CopyOneFile(const std::string& source, const std::string& destination) {
  // Either end may be a file this run has just written, so a mark on one is enough.
  const bool written = Wrote(source) || Wrote(destination);
  Status status = RetryWhileInUse(clock_, policy_, written, [&] { return target_.CopyOneFile(source, destination); });
  if (!status.ok() && status.error().kind == ErrorKind::kInUse) {
    // The file held is the one the error names, the source or the destination.
    return Held(status.error(), status.error().path == target_.DisplayPath(source) ? source : destination);
  }
  if (status.ok()) NoteWritten(destination);
  return status;
}

Status InUseRetryingFileSystem::CreateFolder(const std::string& path) {
  // The new folder cannot be marked yet, so its parent is asked. After Content is created here,
  // access denied on creating Content\Images is tried again.
  Status status = Retried(path, Wrote(SplitLast(Trimmed(path)).folder), [&] { return target_.CreateFolder(path); });
  if (status.ok()) written_folders_.insert(Trimmed(path));
  return status;
}

Status InUseRetryingFileSystem::DeleteFile(const std::string& path) {
  return Retried(path, Wrote(path), [&] { return target_.DeleteFile(path); });
}

Status InUseRetryingFileSystem::DeleteFolder(const std::string& path) {
  return Retried(path, Wrote(path), [&] { return target_.DeleteFolder(path); });
}

Status InUseRetryingFileSystem::Rename(const std::string& from, const std::string& to) {
  const bool written = Wrote(from);
  Status status = Retried(from, written, [&] { return target_.Rename(from, to); });
  // The mark follows a file to its new name, but only if it had one: renaming a file this run
  // never wrote does not make it count as written.
  if (status.ok() && written) NoteWritten(to);
  return status;
}

Status InUseRetryingFileSystem::RemoveEmptyFolder(const std::string& path) {
  return Retried(path, Wrote(path), [&] { return target_.RemoveEmptyFolder(path); });
}

Result<std::string> InUseRetryingFileSystem::FileId(const std::string& path) {
  return Retried(path, Wrote(path), [&] { return target_.FileId(path); });
}

Result<std::string> InUseRetryingFileSystem::Attributes(const std::string& path) {
  return Retried(path, Wrote(path), [&] { return target_.Attributes(path); });
}

Status InUseRetryingFileSystem::RestoreAttributes(const std::string& path, const std::string& attributes) {
  return Retried(path, Wrote(path), [&] { return target_.RestoreAttributes(path, attributes); });
}

Status InUseRetryingFileSystem::Flush(const std::string& path) {
  return Retried(path, Wrote(path), [&] { return target_.Flush(path); });
}

Result<HeldFolderInfo> InUseRetryingFileSystem::HoldFolder(const std::string& path) {
  return Retried(path, Wrote(path), [&] { return target_.HoldFolder(path); });
}

Status InUseRetryingFileSystem::CreatePrivateFolder(const std::string& path) {
  // Passes false, so access denied fails on the first try, while a hold is still waited out.
  Status status = Retried(path, false, [&] { return target_.CreatePrivateFolder(path); });
  if (status.ok()) written_folders_.insert(Trimmed(path));
  return status;
}

Status InUseRetryingFileSystem::CheckNotHeld(const std::string& path) {
  Status held = target_.CheckNotHeld(path);
  if (!held.ok() && held.error().kind == ErrorKind::kInUse) return Held(held.error(), path);
  return held;
}

}  // namespace mi
