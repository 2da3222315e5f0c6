// The reports of a run that changes nothing: --check, worked out as an installation would be,
// and --list.
#include "app/form1.h"
#include "course/layout.h"
#include "app/messages.h"
#include "app/progress_recorder.h"
#include "app/transaction/staged_file_system.h"
#include "app/transaction/transaction.h"
#include "course/course_folder.h"
#include "pages/module_pages.h"
#include "pages/renumber.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {

ExitStatus Form1::List(const std::string& shell_folder) {
  if (shell_folder.empty()) {
    report_ += std::string(msg::kNoShell) + "\n";
    return kExitNoShell;
  }
  registry_ = &env_.registry;
  // A stopped run not put back yet leaves its courses half done: said before they are shown.
  Transaction transaction(env_.fs, env_.registry, JoinPath(env_.state_folder, "journal"));
  if (auto pending = transaction.Pending(shell_folder); pending.ok() && pending.value()) {
    report_ += msg::ListWhileStopped(env_.fs, *pending.value()) + "\n";
  }
  std::vector<std::string> courses;
  if (!env_.list_course.empty()) {
    courses.push_back(env_.list_course);
  } else {
    auto entries = env_.fs.ListEntries(shell_folder);
    if (!entries.ok()) return Refused(entries.error().Message());
    for (const auto& entry : entries.value()) {
      if (entry.kind == EntryKind::kFolder && !entry.hidden && entry.name[0] != '.') courses.push_back(entry.name);
    }
    std::sort(courses.begin(), courses.end(), [](const std::string& a, const std::string& b) { return ListsBefore(a, b); });
  }
  for (const auto& course : courses) {
    auto folder = CourseFolder(course);
    if (!folder.ok()) return Refused(folder.error().Message());
    auto there = FolderExists(env_.fs, folder.value());
    if (!there.ok()) return Refused(there.error().Message());
    if (!there.value()) {
      return Refused(msg::NoSuchCourse(course, env_.fs.DisplayPath(folder.value())));
    }
    FileByFile files(env_.fs);
    auto bodies = ListPageBodies(files, ContentFolder(folder.value()));
    if (!bodies.ok()) return Refused(bodies.error().Message());
    auto total = ReadTotalMods(env_.registry, course);
    if (!total.ok()) return Refused(total.error().Message());
    report_ += msg::CourseListed(course, env_.fs.DisplayPath(folder.value()), total.value());
    report_ += bodies.value().empty() ? msg::NoPages() : DescribeModules(bodies.value());
  }
  if (courses.empty()) report_ += msg::NoCourses(env_.fs.DisplayPath(shell_folder));
  registry_ = nullptr;
  return kExitOk;
}

// Adds the message to the report and hands back kExitFailed, so a caller can refuse in a single
// return statement. Report text written earlier stays in front of the message.
ExitStatus Form1::Refused(const std::string& message) {
  report_ += message + "\n";
  return kExitFailed;
}

namespace {

// Whether every course file the plan renames, removes or replaces could be changed now, as far as
// other programs' holds go: the first one held open, named.
Status NotHeldOpen(FileSystem& fs, const NetEffect& files) {
  std::string from;
  for (size_t i = 0; i < files.renames.size(); ++i) {
    files.renames.FromInto(i, &from);
    MI_RETURN_IF_ERROR(fs.CheckNotHeld(from));
  }
  for (const auto& path : files.removed) MI_RETURN_IF_ERROR(fs.CheckNotHeld(path));
  for (const auto& path : files.replaced) MI_RETURN_IF_ERROR(fs.CheckNotHeld(path));
  return Status::Ok();
}

}  // namespace

ExitStatus Form1::Check(const std::string& shell_folder) {
  if (!shell_folder.empty()) {
    auto reachable = FolderExists(env_.fs, shell_folder);
    if (!reachable.ok()) return Refused(reachable.error().Message());
    if (reachable.value()) {
      // A check needs no right to change the courses: where this user may not make the lock
      // file, the check reads the courses as they stand.
      Status locked = LockCourses(shell_folder);
      if (!locked.ok() && locked.error().kind == ErrorKind::kBusy) {
        Refused(locked.error().Message());
        return static_cast<ExitStatus>(env_.busy_status);
      }
      if (!locked.ok() && locked.error().kind != ErrorKind::kAccessDenied) return Refused(locked.error().Message());
    }
  }
  Transaction transaction(env_.fs, env_.registry, JoinPath(env_.state_folder, "journal"));
  // A stopped run only another user may put back refuses the check as it refuses the installation.
  if (Status followable = transaction.Followable(shell_folder); !followable.ok()) {
    return Refused(followable.error().Message());
  }
  auto pending = transaction.Pending(shell_folder);
  if (!pending.ok()) return Refused(pending.error().Message());
  if (pending.value()) {
    return Refused(msg::CheckWhileStopped(env_.fs, *pending.value()).Message());
  }
  if (env_.remove) return Remove(nullptr, shell_folder);
  auto opened = OpenInfoFile();
  if (!opened.ok()) return Refused(opened.error().Message());
  if (!opened.value()) {
    if (env_.package_given) return Refused(msg::NoPackageGiven(env_.fs.DisplayPath(env_.package_folder), true, true));
    return Refused(msg::NoModuleListToCheck(env_.fs.DisplayPath(env_.package_folder), PackageStartedFrom()));
  }
  if (records_.empty()) {
    report_ += msg::NothingToCheck();
    return kExitOk;
  }
  if (Status sound = CheckPackageEntries(); !sound.ok()) return Refused(sound.error().Message());
  if (shell_folder.empty()) return CheckPackageAlone();
  ProgressRecorder recorder;
  bool no_shell = false;
  auto planned = PlanRecords(recorder, &no_shell);
  // Each record that was worked out, then the verdict.
  for (const RecordReport& report : reports_) report_ += msg::DescribeRecord(report);
  if (!planned.ok()) return Refused(planned.error().Message());
  if (no_shell) {
    reports_.clear();
    report_.clear();
    return CheckPackageAlone();
  }
  // A course file that another program holds open would stop the installation at it: named now.
  if (Status free = NotHeldOpen(env_.fs, planned.value().files); !free.ok()) {
    return Refused(msg::WithInUseWhatToDo(free.error().Message()));
  }
  // Installed already, for this user too: an installation would change nothing.
  const bool installed = !reports_.empty() && already_installed_ == reports_.size();
  report_ += installed ? msg::InstalledAlready() : msg::CanBeInstalled();
  return kExitOk;
}

ExitStatus Form1::CheckPackageAlone() {
  // Each record's pages are worked out as they would be copied into an empty course, which
  // exists on the staged view alone.
  StagedFileSystem staged(env_.fs);
  ProgressRecorder recorder;
  const std::string course = JoinPath(env_.package_folder, ".velquin-check");
  // Starts again from the first record, because PlanRecords may already have moved through the
  // list.
  next_record_ = 0;
  while (NewModuleExist()) {
    report_ += msg::RecordOfPackageAlone(record_.FirstLine, record_.CourseName);
    // The lambda gives the macros a function returning Status to leave early from; the enclosing
    // function returns an ExitStatus.
    Status checked = [&]() -> Status {
      const std::string folder = JoinPath(course, std::to_string(record_.FirstLine));
      MI_RETURN_IF_ERROR(CreateMissingFolders(staged, ContentFolder(folder)));
      MI_ASSIGN_OR_RETURN(const int module_number, RenumberNewPage(staged, recorder, folder, env_.package_folder,
                                                                   record_.NewFirstPage, record_.NewPageCount, 0));
      report_ += msg::PackagePagesAlone(record_.NewFirstPage, record_.NewPageCount, module_number);
      return Status::Ok();
    }();
    if (!checked.ok()) {
      report_ += msg::NoCourseChecked();
      return Refused(msg::WrongRecord(record_.FirstLine, record_.CourseName, checked.error()));
    }
  }
  report_ += msg::PackageSound();
  // Even a sound package ends with kExitNoShell, since no shell was there to install it into.
  return kExitNoShell;
}

}  // namespace mi
