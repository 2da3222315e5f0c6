#include "app/session.h"

#include <thread>
#include <utility>

#include "app/messages.h"
#include "course/course_folder.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {

namespace {

// The transaction: the plan's changes, made whole or not at all.
class TransactionRunner : public PlanRunner {
 public:
  TransactionRunner(Session& session, Transaction& transaction, const std::string& shell_folder)
      : session_(session), transaction_(transaction), shell_folder_(shell_folder) {}

  Status Carry(InstallPlan plan, ProgressRecorder& recorder, bool* changed) override {
    UserInterface& ui = session_.ui();
    // The progress worked out is shown along with the changes it belongs to.
    auto show_until = [&](size_t end) { recorder.ReplayUntil(end, ui); };
    transaction_.SetUndoStart([&ui] {
      ui.SetHeading(msg::kPuttingBackHeading);
      ui.SetDetail("");
      ui.Repaint();
    });
    bool undone = true;
    Status done = transaction_.Execute(
        std::move(plan), shell_folder_,
        [&](size_t step, size_t total) { show_until(recorder.size() * step / total); }, changed, &undone);
    if (!done.ok() && done.error().kind == ErrorKind::kStopped) {
      if (!*changed || undone) return done;
      session_.AppendHistory(msg::HistoryStoppedNotPutBack(session_.PackageShown()));
      // Told as a failure: not everything is as it was.
      Error error = done.error();
      error.kind = ErrorKind::kIo;
      return error;
    }
    if (!done.ok()) {
      if (*changed && undone) session_.AppendHistory(msg::HistoryFailed(session_.PackageShown(), done.error()));
      return msg::NothingInstalledAfterChanges(done.error(), *changed && undone);
    }
    show_until(recorder.size());
    return Status::Ok();
  }

 private:
  Session& session_;
  Transaction& transaction_;
  const std::string& shell_folder_;
};

// The dry run: nothing is changed. What would stop the transaction at its first change is named:
// a course file that another program holds open.
class DryRunner : public PlanRunner {
 public:
  explicit DryRunner(FileSystem& fs) : fs_(fs) {}

  Status Carry(InstallPlan plan, ProgressRecorder&, bool* changed) override {
    *changed = false;
    const NetEffect& files = plan.files;
    std::string from;
    for (size_t i = 0; i < files.renames.size(); ++i) {
      files.renames.FromInto(i, &from);
      MI_RETURN_IF_ERROR(fs_.CheckNotHeld(from));
    }
    for (const auto& path : files.removed) MI_RETURN_IF_ERROR(fs_.CheckNotHeld(path));
    for (const auto& path : files.replaced) MI_RETURN_IF_ERROR(fs_.CheckNotHeld(path));
    return Status::Ok();
  }

 private:
  FileSystem& fs_;
};

}  // namespace

Session::Session(const Environment& env) : env_(env) {}
Session::~Session() = default;

ExitStatus Session::Run() {
  if (env_.json) {
    json_.emplace();
    json_->command = env_.command == Command::kList     ? JsonCommand::kList
                     : env_.command == Command::kStatus ? JsonCommand::kStatus
                                                        : JsonCommand::kCheck;
    if (InfoOf(env_.command).reads_package) json_->package = PackageShown();
  }
  const ExitStatus status = RunCommand();
  if (json_) {
    json_->exit_status = status;
    // The failure, where the run failed; else its last line, the verdict.
    std::string said = failure_;
    if (said.empty()) {
      std::string text = report_;
      while (!text.empty() && text.back() == '\n') text.pop_back();
      said = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    }
    if (!said.empty()) json_->message = said;
    report_ = JsonText(*json_);
  }
  return status;
}

ExitStatus Session::RunCommand() {
  const CommandInfo& info = InfoOf(env_.command);
  UserInterface& ui = env_.ui;
  const bool reports = OnlyReports(env_.command, env_.check);
  if (!reports && env_.command != Command::kRecover) {
    ui.SetHeading(msg::kCopyingHeading);
    ui.Repaint();
  }

  // A package folder given on the command line that is not there is said before anything else:
  // every command that works on it names it.
  const bool uses_package = info.reads_package;
  if (env_.package_given && uses_package && !FolderExists(env_.fs, env_.package_folder).value_or(false)) {
    reporting_ = env_.check;
    return Fail(msg::NoPackageGiven(env_.fs.DisplayPath(env_.package_folder), false, env_.check));
  }

  // A report changes nothing of the user's either: where the user's folder is not there yet, no
  // installer of the user's can hold its lock, and it is not made. The status takes no lock.
  if (env_.command != Command::kStatus && (!reports || FolderExists(env_.fs, env_.state_folder).value_or(false))) {
    auto locked = TakeLock(env_.lock);
    if (!locked.ok()) return Fail(locked.error());
    if (!locked.value()) {
      if (StopStatus() != 0) return Stopped(false);
      failure_ = msg::Busy(env_.lock.HeldBy());
      env_.ui.ShowMessage(failure_);
      return static_cast<ExitStatus>(env_.busy_status);
    }
  }

  // Every course lies in the shell's folder; its installers meet there.
  auto shell = GetCoursesFolder(env_.registry);
  if (!shell.ok()) return Fail(shell.error());
  // As the system resolves it (a short name, "..", a share), so that the course found is the
  // course the system would open.
  shell_folder_as_given_ = shell.value();
  shell_folder_ = shell.value().empty() ? std::string() : env_.fs.ResolvedPath(shell.value());
  // Others may write the courses' folder: nothing below it is changed through a link.
  if (!shell_folder_.empty()) env_.fs.ConfineBelow(shell_folder_);
  // Nor is anything of the package read through a link below its folder, whoever put it there
  // and whenever: what is read is what the checks looked at, or the read fails.
  env_.fs.ConfineReadsBelow(env_.package_folder);

  if (reports) {
    reporting_ = true;
    if (env_.check) {
      if (Status fit = CheckBeforeDryRun(); !fit.ok()) return Fail(fit.error());
      runner_ = std::make_unique<DryRunner>(env_.fs);
    }
    return info.run(*this);
  }

  transaction_ = NewTransaction();
  transaction_->SetStop(env_.stop);
  transaction_->SetCopyAhead(env_.copy_ahead);
  transaction_->SetNotDurable([this](const Error& why) { Warn(msg::NotConfirmedOnDisk(why)); });
  // Putting back a stopped run is not stopped: a stop asked for meanwhile is taken after it.
  if (auto recovered = RecoverInterrupted(shell_folder_); !recovered.ok()) {
    // Asked to stop while it waited for a lock: nothing was changed.
    if (recovered.error().kind == ErrorKind::kStopped && StopStatus() != 0) return Stopped(false);
    if (recovered.error().kind == ErrorKind::kSetAside) {
      AppendHistory(msg::HistoryJournalSetAside(PackageShown(), recovered.error()));
    }
    return Fail(recovered.error());
  }
  if (env_.command != Command::kRecover && StopStatus() != 0) return Stopped(false);
  runner_ = std::make_unique<TransactionRunner>(*this, *transaction_, shell_folder_);
  return info.run(*this);
}

Status Session::CheckBeforeDryRun() {
  const std::string& shell_folder = shell_folder_;
  if (!shell_folder.empty()) {
    MI_ASSIGN_OR_RETURN(const bool reachable, FolderExists(env_.fs, shell_folder));
    if (reachable) {
      // A check needs no right to change the courses: where this user may not make the lock
      // file, the check reads the courses as they stand.
      Status locked = LockCourses(shell_folder);
      if (!locked.ok() && locked.error().kind != ErrorKind::kAccessDenied) return locked;
    }
  }
  const std::unique_ptr<Transaction> transaction = NewTransaction();
  // A stopped run refuses the check (exit 1) as it refuses the installation: it is no other
  // installation in progress, which a deployment tool would try again after.
  auto refused = [](Error error) {
    if (error.kind == ErrorKind::kBusy) error.kind = ErrorKind::kInvalidInput;
    return error;
  };
  if (Status followable = transaction->Followable(shell_folder); !followable.ok()) return refused(followable.error());
  auto pending = transaction->Pending(shell_folder);
  if (!pending.ok()) return refused(pending.error());
  if (pending.value()) return refused(msg::CheckWhileStopped(env_.fs, *pending.value()));
  return Status::Ok();
}

std::unique_ptr<Transaction> Session::NewTransaction() const {
  return std::make_unique<Transaction>(env_.fs, env_.registry, JoinPath(env_.state_folder, "journal"));
}

Status Session::Carry(InstallPlan plan, ProgressRecorder& recorder) {
  if (!runner_) return MakeError(ErrorKind::kInvalidInput, "carry out the plan", "", "the run has no runner");
  bool changed = false;
  Status carried = runner_->Carry(std::move(plan), recorder, &changed);
  changes_begun_ = changed;
  return carried;
}

ExitStatus Session::Fail(const Error& error) {
  std::string message = msg::InWords(error).Message();
  // An installation's failure says first that nothing was installed, whatever failed: here, and
  // nowhere else, for every failure an installation ends with. Another installation in the way
  // is no failure of this one's but a "try again later", said alike for either lock.
  const bool installing = env_.command == Command::kInstall && !env_.check;
  if (installing && error.kind != ErrorKind::kBusy) message = msg::NothingInstalledFirst(message);
  // A file another program holds open is no other installation: it fails the run (exit 1), with
  // what to do about that program.
  if (error.kind == ErrorKind::kInUse) message = msg::WithInUseWhatToDo(message);
  failure_ = message;
  if (reporting_) {
    report_ += message + "\n";
  } else {
    env_.ui.ShowError(message);
  }
  // Another installation in the way: try again later, which deployment tools do on this status.
  return error.kind == ErrorKind::kBusy ? static_cast<ExitStatus>(env_.busy_status) : kExitFailed;
}

ExitStatus Session::Fail(const std::string& message) { return Fail(MakeMessage(ErrorKind::kInvalidInput, message)); }

ExitStatus Session::Stopped(bool changed) {
  if (changed) AppendHistory(msg::HistoryStopped(PackageShown()));
  env_.ui.ShowMessage(changed ? msg::kStopped : msg::kStoppedBefore);
  return static_cast<ExitStatus>(StopStatus());
}

std::string Session::AsResolved(std::string folder) const {
  if (!shell_folder_as_given_.empty() && folder.rfind(shell_folder_as_given_, 0) == 0) {
    folder = shell_folder_ + folder.substr(shell_folder_as_given_.size());
  }
  return folder;
}

Result<std::string> Session::CourseFolder(Registry& registry, const std::string& course_name) const {
  MI_RETURN_IF_ERROR(CheckCourseName(course_name));
  MI_ASSIGN_OR_RETURN(std::string folder, GetDestinationFolder(registry, course_name));
  return AsResolved(std::move(folder));
}

std::string Session::PackageShown() const { return env_.fs.DisplayPath(env_.package_folder); }

std::string Session::PackageStartedFrom() const {
  // A package given with --package is the one read, wherever the installer was started.
  if (env_.current_folder.empty() || env_.package_given) return {};
  const std::string current = env_.fs.ResolvedPath(env_.current_folder);
  if (EqualsNoCase(current, env_.fs.ResolvedPath(env_.package_folder))) return {};
  auto kind = env_.fs.Stat(JoinPath(current, "info.txt"));
  return kind.ok() && kind.value() == EntryKind::kFile ? env_.fs.DisplayPath(current) : std::string();
}

void Session::Warn(const std::string& text) {
  if (env_.warn) env_.warn(text);
}

void Session::TellDone(const std::string& text) {
  if (env_.tell_done) env_.tell_done(text);
}

void Session::AppendHistory(const std::string& line) {
  if (!env_.append_history) return;
  Status appended = env_.append_history(NowIso8601() + "\t" + line);
  if (!appended.ok()) Warn(msg::HistoryNotWritten(appended.error()));
}

Status Session::LockCourses(const std::string& courses_folder) {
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

Result<bool> Session::TakeLock(InstallLock& lock) {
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

Status Session::RecoverInterrupted(const std::string& shell_folder) {
  Transaction& transaction = *transaction_;
  UserInterface& ui = env_.ui;
  PutBack put_back;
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
  transaction.SetUndoProgress([this](const std::string& detail) {
    env_.ui.SetDetail(detail);
    env_.ui.Repaint();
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
  ui.SetDetail(msg::PutBackDetail(courses));
  AppendHistory(msg::HistoryPutBack(PackageShown(),
                                    put_back.package_folder.empty() ? "" : env_.fs.DisplayPath(put_back.package_folder),
                                    courses));
  ui.Repaint();
  const bool recovering = env_.command == Command::kRecover;
  if (!recovering && !put_back.package_folder.empty() && !EqualsNoCase(put_back.package_folder, env_.package_folder)) {
    ui.SetDetail(msg::StartAgainIn(env_.fs.DisplayPath(put_back.package_folder)));
    ui.Repaint();
  }
  if (recovering) return Status::Ok();
  ui.SetHeading(msg::kCopyingHeading);
  ui.SetDetail("");
  ui.Repaint();
  return Status::Ok();
}

}  // namespace mi
