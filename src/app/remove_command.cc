// Taking modules out (--remove): the module named, from the course named; or, with neither named,
// each module of the package that its course holds as the package has it. The pages go, the pages
// after them move down, and this user's TotalMods is one less, all as one transaction.
#include "app/commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/course_checks.h"
#include "app/form1.h"
#include "app/messages.h"
#include "app/page_splice.h"
#include "app/planner.h"
#include "app/session.h"
#include "course/course_folder.h"
#include "course/layout.h"
#include "platform/file_ops.h"

namespace mi {

namespace {

// The TotalMods one module fewer leaves: one less, where `total` is a whole number (never below 0).
std::optional<std::string> TotalModsOneLess(const std::optional<std::string>& total) {
  if (!total || total->empty() || total->size() >= 9 || total->find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::to_string(std::max(0, std::stoi(*total) - 1));
}

// Takes `module` out of `course`, on the planner's staged view; what that does.
Result<RecordReport> RemoveModule(Session& session, Planner& planner, const std::string& course, int module) {
  StagedFileSystem& fs = planner.fs();
  MI_ASSIGN_OR_RETURN(const std::string folder, session.CourseFolder(planner.registry(), course));
  RecordReport report;
  report.removal = true;
  report.course = course;
  report.course_folder = CourseFolderAsOnDisk(fs, folder);
  report.module_number = module;
  MI_ASSIGN_OR_RETURN(const bool there, FolderExists(fs, folder));
  if (!there) return msg::NoSuchCourseFolder(course, report.course_folder);
  MI_RETURN_IF_ERROR(CheckNoTempLeft(session.fs(), folder));
  MI_RETURN_IF_ERROR(CheckNoLinksInCourse(session.fs(), folder));
  const std::string content = ContentFolder(folder);
  MI_ASSIGN_OR_RETURN(const std::vector<PageBody> pages, PagesOfModule(fs, content, module));
  if (pages.empty()) return msg::NoPageOfModule(course, module);
  if (!InARow(pages)) {
    return msg::PagesNotInARow("remove module " + std::to_string(module) + " from", report.course_folder,
                               pages.front().name, pages.back().name, "taking them out would not close one gap");
  }
  ProgressRecorder& shown = planner.recorder();
  shown.SetHeading(msg::kRemovingHeading);
  PageSplice splice;
  splice.course_folder = folder;
  splice.after = pages.front().page - 1;
  splice.removed = pages;
  splice.show_removed = true;
  report.last_page = splice.after;
  report.replaced_pages = static_cast<int>(pages.size());
  report.moved_from = SpliceMovedFrom(splice);
  report.moved_by = SpliceMovedBy(splice);
  MI_ASSIGN_OR_RETURN(const SpliceDone done, ApplySplice(fs, shown, splice));
  report.moved = done.moved;
  // One module fewer, where the total is a whole number.
  MI_ASSIGN_OR_RETURN(report.total_before, ReadTotalMods(planner.registry(), course));
  report.total_after = report.total_before.value_or("");
  if (const std::optional<std::string> lower = TotalModsOneLess(report.total_before)) {
    report.total_after = *lower;
    MI_RETURN_IF_ERROR(WriteTotalMods(planner.registry(), course, report.total_after));
  }
  return report;
}

// The package's modules, each where its course holds it as the package has it; a record whose
// module is not there, or differs from the package's, refuses the whole removal.
Status RemovePackage(Session& session, Planner& planner, std::vector<RecordReport>* reports) {
  Form1 form(session);
  MI_ASSIGN_OR_RETURN(const bool opened, form.OpenInfoFile());
  if (!opened) return msg::NoModuleListToRemove(session.PackageShown());
  while (form.NewModuleExist()) {
    const ModuleRecord& record = form.record();
    Status removed = [&]() -> Status {
      MI_ASSIGN_OR_RETURN(const std::string folder, session.CourseFolder(planner.registry(), record.CourseName));
      MI_ASSIGN_OR_RETURN(const Form1::ModuleInCourse in_course,
                          form.FindModuleInCourse(planner.fs(), ContentFolder(folder)));
      if (!in_course.module) {
        return msg::NoPageOfPackage(record.NewFirstPage, session.fs().DisplayPath(ContentFolder(session.env().package_folder)));
      }
      if (in_course.present.empty()) return msg::NoPageOfModule(record.CourseName, *in_course.module);
      if (!in_course.same) return msg::ModuleNotThePackages(record.CourseName, *in_course.module);
      MI_ASSIGN_OR_RETURN(RecordReport report, RemoveModule(session, planner, record.CourseName, *in_course.module));
      report.first_line = record.FirstLine;
      reports->push_back(std::move(report));
      return Status::Ok();
    }();
    if (!removed.ok()) return msg::RecordNotRemoved(record.FirstLine, record.CourseName, removed.error());
  }
  form.CloseInfoFile();
  return Status::Ok();
}

}  // namespace

ExitStatus RunRemove(Session& session) {
  const Environment& env = session.env();
  if (session.shell_folder().empty()) {
    if (session.dry_run()) return session.Fail(msg::kNoShell);
    session.ui().ShowMessage(msg::kNoShell);
    return kExitNoShell;
  }
  const bool whole_package = env.remove_course.empty();
  Planner planner(env.fs, env.registry);
  std::vector<RecordReport> reports;
  Status worked = Status::Ok();
  if (whole_package) {
    worked = RemovePackage(session, planner, &reports);
  } else if (auto removed = RemoveModule(session, planner, env.remove_course, env.remove_module); removed.ok()) {
    reports.push_back(std::move(removed.value()));
  } else {
    worked = removed.status();
  }
  Result<InstallPlan> planned = worked.ok() ? planner.Finish(env.package_folder) : Result<InstallPlan>(worked);
  if (!planned.ok()) {
    if (planned.error().kind == ErrorKind::kStopped) return session.Stopped(false);
    return session.Fail(msg::RemovalRefused(planned.error(), session.dry_run()));
  }
  if (Status done = session.Carry(std::move(planned.value()), planner.recorder()); !done.ok()) {
    if (done.error().kind == ErrorKind::kStopped) return session.Stopped(session.changes_begun());
    return session.Fail(done.error());
  }
  if (session.dry_run()) {
    for (const RecordReport& report : reports) session.Report(msg::DescribeRecord(report));
    session.Report(whole_package ? msg::PackageCanBeRemoved(reports.size()) : msg::CanBeRemoved());
    return kExitOk;
  }
  std::string said;
  for (const RecordReport& report : reports) {
    session.AppendHistory(msg::HistoryRemoved(session.PackageShown(), report));
    if (!said.empty()) said += '\n';
    said += msg::Removed(report);
  }
  if (reports.empty()) said = msg::NothingToRemove(session.PackageShown());
  session.ui().ShowMessage(said);
  return kExitOk;
}

}  // namespace mi
