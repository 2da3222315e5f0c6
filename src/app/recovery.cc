// A stopped run, found at the next start and put back; and a run stopped now.
#include "app/form1.h"

#include "app/transaction/journal.h"
#include "app/transaction/transaction.h"
#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace mi {

ExitStatus Form1::Stopped(bool changed) {
  if (changed) AppendHistory(env_.fs.DisplayPath(env_.package_folder) + "\tstopped: every change was put back");
  env_.ui.ShowMessage(changed ? kStoppedMessage : kStoppedBeforeMessage);
  return static_cast<ExitStatus>(StopStatus());
}

ExitStatus Form1::Recovered() {
  if (!recovered_) {
    env_.ui.ShowMessage("There was no stopped installation to put back.");
  } else {
    env_.ui.ShowMessage("Put back the installation " + DescribeStoppedRun(env_.fs, *recovered_) +
                        ", which was stopped before it was complete. Nothing was installed.");
  }
  return kExitOk;
}

std::string DescribeStoppedRun(const FileSystem& fs, const PutBack& run) {
  std::string text;
  if (!run.package_folder.empty()) text += "of the package in \"" + fs.DisplayPath(run.package_folder) + "\"";
  std::string courses;
  for (const auto& course : run.courses) courses += (courses.empty() ? "" : ", ") + course;
  if (!courses.empty()) text += (text.empty() ? "into " : " into ") + courses;
  if (auto started = RunStartTime(run.run_id)) {
    text += (text.empty() ? "begun " : ", begun ") + LocalIso8601(static_cast<std::time_t>(*started));
  }
  return text.empty() ? "of an earlier run" : text;
}

Status Form1::LockCourses(const std::string& courses_folder) {
  if (!env_.lock_courses || courses_folder.empty() || courses_locks_.count(courses_folder)) return Status::Ok();
  auto lock = env_.lock_courses(courses_folder);
  MI_ASSIGN_OR_RETURN(const bool locked, lock->TryAcquire());
  if (!locked) return MakeMessage(ErrorKind::kBusy, kBusyMessage);
  courses_locks_.emplace(courses_folder, std::move(lock));
  return Status::Ok();
}

Status Form1::RecoverInterrupted(Transaction& transaction, const std::string& shell_folder) {
  UserInterface& ui = env_.ui;
  PutBack put_back;
  bool announced = false;
  auto announce = [&] {
    if (announced) return;
    announced = true;
    ui.SetHeading(kUndoingHeading);
    ui.SetDetail("");
    ui.Repaint();
  };
  auto failed = [](const Error& error) {
    // Messages written in full say already what happened and what to do.
    if (!error.sentence.empty()) return error;
    return MakeMessage(error.kind, "An installation that was interrupted could not be undone, so nothing was installed. " +
                                       error.Message() +
                                       " Its journal was kept: the installer tries again at its next start.");
  };
  // What is put back is shown as it is put back.
  transaction.SetUndoProgress([&](const std::string& detail) {
    ui.SetDetail(detail);
    ui.Repaint();
  });
  // This user's own stopped run, wherever its courses are; then any stopped run in the shell's
  // folder, whoever started it.
  MI_ASSIGN_OR_RETURN(const auto own, transaction.OwnPending());
  if (own) {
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
  if (!announced) return Status::Ok();
  recovered_ = put_back;
  std::string courses;
  for (const auto& course : put_back.courses) courses += (courses.empty() ? "" : ", ") + course;
  ui.SetDetail(courses.empty() ? "Its changes were put back" : "Its changes to " + courses + " were put back");
  AppendHistory(env_.fs.DisplayPath(env_.package_folder) + "\tput back an interrupted installation" +
                (put_back.package_folder.empty() ? "" : " of " + env_.fs.DisplayPath(put_back.package_folder)) +
                (courses.empty() ? "" : " into " + courses));
  ui.Repaint();
  if (!env_.recover && !put_back.package_folder.empty() &&
      !EqualsNoCase(put_back.package_folder, env_.package_folder)) {
    ui.SetDetail("To install its modules, start the installer in " + env_.fs.DisplayPath(put_back.package_folder) +
                 " again");
    ui.Repaint();
  }
  if (env_.recover) return Status::Ok();
  ui.SetHeading("Copying files");
  ui.SetDetail("");
  ui.Repaint();
  return Status::Ok();
}

}  // namespace mi
