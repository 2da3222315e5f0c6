// Installing the package (no option), and its dry run (--check): the module list is read, every
// record worked out on the staged view, and the plan carried out by the session, or only
// reported.
#include "app/commands.h"

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/course_checks.h"
#include "app/form1.h"
#include "app/json_of.h"
#include "app/messages.h"
#include "app/planner.h"
#include "app/session.h"
#include "course/layout.h"
#include "modulelist/package_files.h"
#include "pages/renumber.h"
#include "platform/file_ops.h"

namespace mi {

namespace {

// The package alone, when no course can be reached: its module list, and each record's pages,
// worked out as they would be copied into an empty course, which exists on the staged view
// alone.
ExitStatus CheckPackageAlone(Session& session, Form1& form) {
  const std::string& package = session.env().package_folder;
  Planner planner(session.fs(), session.env().registry);
  const std::string course = JoinPath(package, ".velquin-check");
  while (form.NewModuleExist()) {
    const ModuleRecord& record = form.record();
    session.Report(msg::RecordOfPackageAlone(record.FirstLine, record.CourseName));
    Status checked = [&]() -> Status {
      const std::string folder = JoinPath(course, std::to_string(record.FirstLine));
      MI_RETURN_IF_ERROR(CreateMissingFolders(planner.fs(), ContentFolder(folder)));
      MI_ASSIGN_OR_RETURN(const int module_number,
                          RenumberNewPage(planner.fs(), planner.recorder(), folder, package, record.NewFirstPage,
                                          record.NewPageCount, 0));
      session.Report(msg::PackagePagesAlone(record.NewFirstPage, record.NewPageCount, module_number));
      return Status::Ok();
    }();
    if (!checked.ok()) {
      session.Report(msg::NoCourseChecked());
      return session.Fail(msg::WrongRecord(record.FirstLine, record.CourseName, checked.error()));
    }
  }
  session.Report(msg::PackageSound());
  return kExitNoShell;
}

// A record the check refused, and why.
struct Refusal {
  ModuleRecord record;
  Error why;
};

// The dry run of every record: a record that would be refused is named and left out, and the
// records after it are worked out against the courses without it, so that one check names every
// refusal. Each pass works on a planner of its own: nothing of a refused record stays staged.
Result<InstallPlan> PlanEveryRecord(Session& session, Form1& form, std::unique_ptr<Planner>& planner, bool* no_shell,
                                    std::vector<Refusal>* refusals) {
  std::set<size_t> left_out;
  for (;;) {
    planner = std::make_unique<Planner>(session.fs(), session.env().registry);
    *no_shell = false;
    auto planned = form.PlanRecords(*planner, no_shell, left_out);
    // A failure that is no record's (the staged changes taken together) ends the check.
    if (planned.ok() || planned.error().kind == ErrorKind::kStopped || !form.refused_record()) return planned;
    refusals->push_back({form.record(), planned.error()});
    left_out.insert(*form.refused_record());
  }
}

// What a dry run says once every record is worked out: each record in the list's order, worked
// out or refused, then the verdict.
ExitStatus ReportCheck(Session& session, Form1& form, Planner& planner, Result<InstallPlan> planned, bool no_shell,
                       const std::vector<Refusal>& refusals) {
  JsonDocument* json = session.json();
  auto in_json = [json](const Refusal& refused) {
    if (json) json->records.push_back(JsonOfRefusal(refused.record.FirstLine, refused.record.CourseName, refused.why.Message()));
  };
  auto refusal = refusals.begin();
  auto say_refusals_before = [&](int line) {
    for (; refusal != refusals.end() && refusal->record.FirstLine < line; ++refusal) {
      session.Report(refusal->why.Message() + "\n");
      in_json(*refusal);
    }
  };
  for (const RecordReport& report : form.reports()) {
    say_refusals_before(report.first_line);
    session.Report(msg::DescribeRecord(report));
    if (json) json->records.push_back(JsonOfReport(report));
  }
  if (!refusals.empty()) {
    // One refused record after every record worked out ends the report as a check of it alone
    // ends; else each refusal stands in its place and a verdict counts them.
    const bool last = form.reports().empty() || refusals.back().record.FirstLine > form.reports().back().first_line;
    if (refusals.size() == 1 && last) {
      in_json(refusals.front());
      return session.Fail(refusals.front().why);
    }
    say_refusals_before(std::numeric_limits<int>::max());
    std::vector<int> lines;
    for (const Refusal& each : refusals) lines.push_back(each.record.FirstLine);
    return session.Fail(msg::RecordsRefused(lines, form.record_count()));
  }
  // A failure that is no record's (a stop, the staged changes taken together): the document's
  // message says it.
  if (!planned.ok()) return session.Fail(planned.error());
  if (no_shell) {
    session.ClearReport();
    form.RewindInfoFile();
    return CheckPackageAlone(session, form);
  }
  // A course file that another program holds open would stop the installation at it: named now.
  if (Status free = session.Carry(std::move(planned.value()), planner.recorder()); !free.ok()) {
    return session.Fail(free.error());
  }
  // Installed already, for this user too: an installation would change nothing.
  const bool installed = !form.reports().empty() && form.already_installed() == form.reports().size();
  session.Report(installed ? msg::InstalledAlready() : msg::CanBeInstalled());
  return kExitOk;
}

// What an installation says once its changes are made.
ExitStatus ReportInstalled(Session& session, Form1& form, bool no_shell) {
  std::string skipped;
  for (const auto& report : form.reports()) {
    if (report.outcome == Outcome::kAlreadyInstalled) {
      skipped += msg::AlreadyInstalled(report) + "\n";
      continue;
    }
    if (report.outcome == Outcome::kRegistered) {
      session.AppendHistory(msg::HistoryRegistered(session.PackageShown(), report));
      session.TellDone(msg::RegisteredForUser(report));
      continue;
    }
    session.AppendHistory(msg::HistoryInstalled(session.PackageShown(), report));
    session.TellDone(msg::InstalledClosing(report));
  }
  if (!skipped.empty()) {
    skipped.pop_back();
    // Said where the person looks when nothing else happened; noted beside a run that did more.
    if (form.already_installed() == form.reports().size()) {
      session.ui().ShowMessage(msg::NothingChanged(skipped, form.reports().size()));
    } else {
      session.Warn(skipped);
    }
  }
  if (no_shell) {
    session.ui().ShowMessage(msg::kNoShell);
    return kExitNoShell;
  }
  return kExitOk;
}

}  // namespace

ExitStatus RunInstall(Session& session) {
  const Environment& env = session.env();
  const bool check = session.dry_run();
  Form1 form(session);
  auto opened = form.OpenInfoFile();
  if (!opened.ok()) return session.Fail(opened.error());
  if (!opened.value()) {
    const std::string package = session.PackageShown();
    // Windows hides known extensions: the list saved as "info.txt" in Notepad is "info.txt.txt".
    if (auto misnamed = MisnamedModuleList(env.fs, env.package_folder)) {
      return session.Fail(msg::ModuleListMisnamed(package, *misnamed, check));
    }
    if (env.package_given) return session.Fail(msg::NoPackageGiven(package, true, check));
    return session.Fail(check ? msg::NoModuleListToCheck(package, session.PackageStartedFrom())
                              : msg::NoModuleList(package, session.PackageStartedFrom()));
  }
  if (form.record_count() == 0) {
    if (check) {
      session.Report(msg::NothingToCheck());
    } else {
      session.ui().ShowMessage(msg::NoModulesListed(env.fs.DisplayPath(env.package_folder + "\\info.txt")));
    }
    return kExitOk;
  }
  if (Status sound = CheckPackageEntries(env.fs, env.package_folder, check); !sound.ok()) {
    return session.Fail(sound.error());
  }
  if (check && session.shell_folder().empty()) return CheckPackageAlone(session, form);

  bool no_shell = false;
  if (check) {
    std::unique_ptr<Planner> planner;
    std::vector<Refusal> refusals;
    auto planned = PlanEveryRecord(session, form, planner, &no_shell, &refusals);
    return ReportCheck(session, form, *planner, std::move(planned), no_shell, refusals);
  }
  Planner planner(env.fs, env.registry);
  auto planned = form.PlanRecords(planner, &no_shell);
  if (!no_shell) form.CloseInfoFile();
  if (!planned.ok()) {
    if (planned.error().kind == ErrorKind::kStopped) return session.Stopped(false);
    return session.Fail(planned.error());
  }
  // What the person should know before the changes are made.
  for (const auto& report : form.reports()) {
    for (const auto& note : report.notes) session.Warn(msg::NoteOfRecord(report, note));
  }
  if (Status done = session.Carry(std::move(planned.value()), planner.recorder()); !done.ok()) {
    if (done.error().kind == ErrorKind::kStopped) return session.Stopped(session.changes_begun());
    return session.Fail(done.error());
  }
  return ReportInstalled(session, form, no_shell);
}

}  // namespace mi
