// The reports of a run that changes nothing: --check, worked out as an installation would be,
// and --list.
#include "app/check_report.h"

#include "app/form1.h"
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
    report_ += std::string(kNoShellMessage) + "\n";
    return kExitNoShell;
  }
  registry_ = &env_.registry;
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
      return Refused("There is no course \"" + course + "\": its folder " + env_.fs.DisplayPath(folder.value()) +
                     " does not exist.");
    }
    FileByFile files(env_.fs);
    auto bodies = ListPageBodies(files, folder.value() + "\\Content");
    if (!bodies.ok()) return Refused(bodies.error().Message());
    auto total = ReadTotalMods(env_.registry, course);
    if (!total.ok()) return Refused(total.error().Message());
    report_ += "Course \"" + course + "\" (" + env_.fs.DisplayPath(folder.value()) + "), TotalMods " +
               (total.value() ? "\"" + *total.value() + "\"" : std::string("not set")) + ":\n";
    report_ += bodies.value().empty() ? "  no pages\n" : DescribeModules(bodies.value());
  }
  if (courses.empty()) report_ += "There are no courses in " + env_.fs.DisplayPath(shell_folder) + ".\n";
  registry_ = nullptr;
  return kExitOk;
}

std::string DescribeRecord(const RecordReport& report) {
  std::string text = report.removal ? "Course \"" + report.course + "\":\n"
                                    : "Line " + std::to_string(report.first_line) + ", course \"" + report.course + "\":\n";
  text += "  course folder: " + report.course_folder + "\n";
  for (const auto& note : report.notes) text += "  note: " + note + "\n";
  if (report.outcome == Outcome::kAlreadyInstalled) {
    text += "  module " + std::to_string(report.module_number) + " is installed already, as the package has it (course " +
            PagesWord(report.last_page + 1, report.new_pages) + ", TotalMods \"" + report.total_after +
            "\"): the record is skipped\n";
    return text;
  }
  if (report.removal) {
    text += "  module " + std::to_string(report.module_number) + " is in the course as " +
            PagesWord(report.last_page + 1, report.replaced_pages) + ", which would be removed\n";
  } else if (report.replaced_pages > 0) {
    text += "  module " + std::to_string(report.module_number) + " is in the course as " +
            PagesWord(report.last_page + 1, report.replaced_pages) + ", which the package's pages replace\n";
  } else {
    text += report.after_module == 0 && report.last_page == 0
                ? "  the new module goes first, before every page of the course\n"
                : "  the new module goes after module " + std::to_string(report.after_module) +
                      ", whose last page is page " + std::to_string(report.last_page) + "\n";
  }
  text += report.moved == 0 ? "  no course page moves\n"
                            : "  course " + PagesWord(report.moved_from, report.moved) +
                                  (report.moved == 1 ? " moves to " : " move to ") +
                                  PageSpan(report.moved_from + report.moved_by, report.moved) + "\n";
  if (!report.removal) {
    text += "  package " + PagesWord(report.first_page, report.new_pages) + " of module " +
            std::to_string(report.module_number) + " become course " + PagesWord(report.last_page + 1, report.new_pages) +
            "\n";
  }
  text += report.removal ? "  question and image files stay" : "  question and image files: " +
                                                                  std::to_string(report.supporting.copied) + " to copy";
  if (!report.removal && report.supporting.copied > 0) {
    text += ", " + std::to_string(report.supporting.replacing) + " of them replacing a file already in the course";
  }
  text += "\n  TotalMods: " + (report.total_before ? "\"" + *report.total_before + "\"" : std::string("none")) +
          " now, \"" + report.total_after + "\" after\n";
  return text;
}

ExitStatus Form1::Refused(const std::string& message) {
  report_ += message + "\n";
  return kExitFailed;
}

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
  auto pending = transaction.Pending(shell_folder);
  if (!pending.ok()) return Refused(pending.error().Message());
  if (pending.value()) {
    return Refused("Nothing was checked: an installation was stopped before it was complete, and what it changed "
                   "has not been put back yet (the installation " + DescribeStoppedRun(env_.fs, *pending.value()) +
                   "). Start the installer with --recover to put it back, then check the package again.");
  }
  if (env_.remove) return Remove(nullptr, shell_folder);
  auto opened = OpenInfoFile();
  if (!opened.ok()) return Refused(opened.error().Message());
  if (!opened.value()) {
    return Refused("There is no module list, info.txt, in the package folder \"" +
                   env_.fs.DisplayPath(env_.package_folder) + "\".");
  }
  if (records_.empty()) {
    report_ += "The module list lists no modules: there is nothing to install.\n";
    return kExitOk;
  }
  if (shell_folder.empty()) return CheckPackageAlone();
  ProgressRecorder recorder;
  bool no_shell = false;
  auto planned = PlanRecords(recorder, &no_shell);
  // Each record that was worked out, then the verdict.
  for (const RecordReport& report : reports_) report_ += DescribeRecord(report);
  if (!planned.ok()) return Refused(planned.error().Message());
  if (no_shell) {
    reports_.clear();
    report_.clear();
    return CheckPackageAlone();
  }
  report_ += "The package can be installed.\n";
  return kExitOk;
}

ExitStatus Form1::CheckPackageAlone() {
  // Each record's pages are worked out as they would be copied into an empty course, which
  // exists on the staged view alone.
  StagedFileSystem staged(env_.fs);
  ProgressRecorder recorder;
  const std::string course = JoinPath(env_.package_folder, ".velquin-check");
  next_record_ = 0;
  while (NewModuleExist()) {
    report_ += "Line " + std::to_string(record_.FirstLine) + ", course \"" + record_.CourseName + "\":\n";
    Status checked = [&]() -> Status {
      const std::string folder = JoinPath(course, std::to_string(record_.FirstLine));
      MI_RETURN_IF_ERROR(CreateMissingFolders(staged, folder + "\\Content"));
      int module_number = 0;
      MI_RETURN_IF_ERROR(RenumberNewPage(staged, recorder, folder, env_.package_folder, record_.NewFirstPage,
                                         record_.NewPageCount, 0, &module_number));
      report_ += "  package " + PagesWord(record_.NewFirstPage, record_.NewPageCount) + " of module " +
                 std::to_string(module_number) + ", each with its text file\n";
      return Status::Ok();
    }();
    if (!checked.ok()) {
      report_ += "No course could be checked: the shell is not installed.\n";
      return Refused("The package cannot be installed: the record on line " + std::to_string(record_.FirstLine) +
                     " of the module list (course \"" + record_.CourseName + "\") is wrong. " + checked.error().Message());
    }
  }
  report_ += "No course could be checked: the shell is not installed. " + std::string(kNoShellMessage) + "\n";
  report_ += "The package itself is sound.\n";
  return kExitNoShell;
}

}  // namespace mi
