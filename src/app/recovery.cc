// A stopped run, found at the next start and put back; and a run stopped now.
#include "app/form1.h"
#include "app/messages.h"

#include "app/transaction/journal.h"
#include "app/transaction/transaction.h"
#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/clock.h"
#include "platform/process.h"

#include <thread>

namespace mi {

// `changed` decides both whether the history gets an entry and which message is shown. A run
// stopped before it changed anything leaves no entry in the history.
ExitStatus Form1::Stopped(bool changed) {
  if (changed) AppendHistory(msg::HistoryStopped(env_.fs.DisplayPath(env_.package_folder)));
  env_.ui.ShowMessage(changed ? msg::kStopped : msg::kStoppedBefore);
  return static_cast<ExitStatus>(StopStatus());
}

// `recovered_` is set by RecoverInterrupted only when an undo was announced, so that has to run
// first. Finding nothing to recover also counts as success.
ExitStatus Form1::Recovered() {
  if (!recovered_) {
    env_.ui.ShowMessage(msg::kNothingToRecover);
  } else {
    env_.ui.ShowMessage(msg::Recovered(env_.fs, *recovered_));
  }
  return kExitOk;
}

Status Form1::LockCourses(const std::string& courses_folder) {
  if (!env_.lock_courses || courses_folder.empty() || courses_locks_.count(courses_folder)) return Status::Ok();
  // The lock's file is opened by its path as the system spells it, as every other path of the
  // run is found (a registry path in other letters than the folder on disk).
  auto lock = env_.lock_courses(env_.fs.ResolvedPath(courses_folder));
  MI_ASSIGN_OR_RETURN(const bool locked, TakeLock(*lock));
  if (!locked && StopStatus() != 0) return MakeMessage(ErrorKind::kStopped, msg::kStoppedBefore);
  if (!locked) return MakeMessage(ErrorKind::kBusy, msg::Busy(lock->HeldBy()));
  courses_locks_.emplace(courses_folder, std::move(lock));
  return Status::Ok();
}

Result<bool> Form1::TakeLock(InstallLock& lock) {
  // Who holds it is said once, as the detail of the run's progress, while the run waits.
  auto waits = [&] {
    env_.ui.SetDetail(msg::WaitingForLock(
        lock.HeldBy(), std::chrono::duration_cast<std::chrono::seconds>(env_.lock_wait.longest).count()));
    env_.ui.Repaint();
  };
  // Between tries the display is kept answering (a window that is not repainted for seconds is
  // taken for hung, and its close button would not be heard).
  LockWaiting waiting = env_.lock_wait;
  if (!waiting.pause) {
    waiting.pause = [this](std::chrono::milliseconds pause) {
      std::this_thread::sleep_for(pause);
      env_.ui.Repaint();
    };
  }
  return AcquireWaiting(lock, waiting, waits, [this] { return StopStatus() != 0; });
}

Status Form1::RecoverInterrupted(Transaction& transaction, const std::string& shell_folder) {
  UserInterface& ui = env_.ui;
  PutBack put_back;
  // Set by the first call of `announce`, and read again below to tell whether either recovery had
  // anything to put back.
  bool announced = false;
  auto announce = [&] {
    if (announced) return;
    announced = true;
    ui.SetHeading(msg::kUndoingHeading);
    ui.SetDetail("");
    ui.Repaint();
  };
  auto failed = [](const Error& error) { return msg::CouldNotUndo(error); };
  // What is put back is shown as it is put back.
  transaction.SetUndoProgress([&](const std::string& detail) {
    ui.SetDetail(detail);
    ui.Repaint();
  });
  // This user's own stopped run, wherever its courses are; then any stopped run in the shell's
  // folder, whoever started it.
  MI_ASSIGN_OR_RETURN(const auto own, transaction.OwnPending());
  if (own) {
    // An unreachable folder is not locked, yet RecoverOwn is still called; an unreachable shell
    // folder below is passed over altogether.
    MI_ASSIGN_OR_RETURN(const bool reachable, FolderExists(env_.fs, *own));
    if (reachable) MI_RETURN_IF_ERROR(LockCourses(*own));
    if (Status recovered = transaction.RecoverOwn(announce, &put_back); !recovered.ok()) return failed(recovered.error());
  }
  if (!shell_folder.empty()) {
    MI_ASSIGN_OR_RETURN(const bool reachable, FolderExists(env_.fs, shell_folder));
    if (reachable) {
      MI_RETURN_IF_ERROR(LockCourses(shell_folder));
      if (Status recovered = transaction.RecoverFolder(shell_folder, announce, &put_back); !recovered.ok()) {
        return failed(recovered.error());
      }
    }
  }
  // `recovered_` is left unset here, which Recovered reports as nothing to recover.
  if (!announced) return Status::Ok();
  recovered_ = put_back;
  std::string courses;
  for (const auto& course : put_back.courses) courses += (courses.empty() ? "" : ", ") + course;
  ui.SetDetail(msg::PutBackDetail(courses));
  AppendHistory(msg::HistoryPutBack(env_.fs.DisplayPath(env_.package_folder),
                                    put_back.package_folder.empty() ? "" : env_.fs.DisplayPath(put_back.package_folder),
                                    courses));
  ui.Repaint();
  if (!env_.recover && !put_back.package_folder.empty() &&
      !EqualsNoCase(put_back.package_folder, env_.package_folder)) {
    ui.SetDetail(msg::StartAgainIn(env_.fs.DisplayPath(put_back.package_folder)));
    ui.Repaint();
  }
  if (env_.recover) return Status::Ok();
  ui.SetHeading(msg::kCopyingHeading);
  ui.SetDetail("");
  ui.Repaint();
  return Status::Ok();
}

}  // namespace mi
