#include "app/form1.h"

#include "course/layout.h"
#include "app/messages.h"

#include <algorithm>
#include <string_view>
#include <cstdint>
#include <utility>

#include "app/transaction/staged_file_system.h"
#include "app/transaction/staged_registry.h"
#include "app/transaction/journal.h"
#include "app/transaction/transaction.h"
#include "course/course_folder.h"
#include "pages/insertion_point.h"
#include "pages/module_pages.h"
#include "pages/page_names.h"
#include "pages/page_check.h"
#include "pages/renumber.h"
#include "pages/supporting_files.h"
#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/text.h"
#include "platform/process.h"

namespace mi {

// The staged view of the courses and the registry that a plan is worked out on: the
// procedures work on it while it lives.
class Form1::Staging {
 public:
  Staging(Form1& form, ProgressRecorder& recorder) : form_(form), fs(form.env_.fs), registry(form.env_.registry) {
    form.fs_ = &fs;
    form.staged_ = &fs;
    form.registry_ = &registry;
    form.ui_ = &recorder;
  }
  ~Staging() {
    form_.fs_ = nullptr;
    form_.staged_ = nullptr;
    form_.registry_ = nullptr;
    form_.ui_ = nullptr;
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

 private:
  Form1& form_;

 public:
  StagedFileSystem fs;
  StagedRegistry registry;
};

Form1::Form1(const Environment& env) : env_(env) {}

ExitStatus Form1::Fail(const Error& error) {
  std::string message = error.Message();
  // An installation's failure says first that nothing was installed, whatever failed.
  const bool installing = !env_.check && !env_.list && !env_.remove && !env_.recover;
  if (installing && message.rfind("Could not ", 0) == 0) message = msg::NothingInstalledFirst(message);
  // A file another program holds open is no other installation: it fails the run (exit 1), with
  // what to do about that program.
  if (error.kind == ErrorKind::kInUse) message = msg::WithInUseWhatToDo(message);
  env_.ui.ShowError(message);
  // Another installation in the way: try again later, which deployment tools do on this status.
  return error.kind == ErrorKind::kBusy ? static_cast<ExitStatus>(env_.busy_status) : kExitFailed;
}

ExitStatus Form1::Fail(const std::string& message) {
  env_.ui.ShowError(message);
  return kExitFailed;
}

ExitStatus Form1::Run() {
  UserInterface& ui = env_.ui;
  const bool read_only = env_.check || env_.list || env_.status;
  if (!read_only && !env_.recover) {
    ui.SetHeading(msg::kCopyingHeading);
    ui.Repaint();
  }

  // A package folder given on the command line that is not there is said before anything else:
  // every command but a listing works on it, or names it.
  if (env_.package_given && !env_.list && !FolderExists(env_.fs, env_.package_folder).value_or(false)) {
    const std::string said = msg::NoPackageGiven(env_.fs.DisplayPath(env_.package_folder), false, env_.check);
    return env_.check ? Refused(said) : Fail(said);
  }

  // A check changes nothing of the user's either: where the user's folder is not there yet, no
  // installer of the user's can hold its lock, and it is not made.
  if (!env_.status && (!read_only || FolderExists(env_.fs, env_.state_folder).value_or(false))) {
    auto locked = TakeLock(env_.lock);
    if (!locked.ok()) return Fail(locked.error());
    if (!locked.value()) {
      if (StopStatus() != 0) return Stopped(false);
      env_.ui.ShowMessage(msg::Busy(env_.lock.HeldBy()));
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
  const std::string& shell_folder = shell_folder_;
  // Others may write the courses' folder: nothing below it is changed through a link.
  if (!shell_folder.empty()) env_.fs.ConfineBelow(shell_folder);
  // Nor is anything of the package read through a link below its folder, whoever put it there
  // and whenever: what is read is what the checks looked at, or the read fails.
  env_.fs.ConfineReadsBelow(env_.package_folder);
  if (env_.list) return List(shell_folder);
  if (env_.status) return ShowStatus(shell_folder);
  if (env_.check) return Check(shell_folder);
  Transaction transaction(env_.fs, env_.registry, JoinPath(env_.state_folder, "journal"));
  transaction.SetStop(env_.stop);
  transaction.SetCopyAhead(env_.copy_ahead);
  transaction.SetNotDurable([this](const Error& why) {
    if (env_.warn) env_.warn(msg::NotConfirmedOnDisk(why));
  });
  // Putting back a stopped run is not stopped: a stop asked for meanwhile is taken after it.
  if (auto recovered = RecoverInterrupted(transaction, shell_folder); !recovered.ok()) {
    // Asked to stop while it waited for a lock: nothing was changed.
    if (recovered.error().kind == ErrorKind::kStopped && StopStatus() != 0) return Stopped(false);
    if (recovered.error().kind == ErrorKind::kSetAside) {
      AppendHistory(msg::HistoryJournalSetAside(env_.fs.DisplayPath(env_.package_folder), recovered.error()));
    }
    return Fail(recovered.error());
  }
  if (env_.recover) return Recovered();
  if (StopStatus() != 0) return Stopped(false);
  if (env_.remove) return Remove(&transaction, shell_folder);

  auto opened = OpenInfoFile();
  if (!opened.ok()) return Fail(opened.error());
  if (!opened.value()) {
    if (env_.package_given) return Fail(msg::NoPackageGiven(env_.fs.DisplayPath(env_.package_folder), true, false));
    return Fail(msg::NoModuleList(env_.fs.DisplayPath(env_.package_folder), PackageStartedFrom()));
  }
  if (records_.empty()) {
    env_.ui.ShowMessage(msg::NoModulesListed(env_.fs.DisplayPath(env_.package_folder + "\\info.txt")));
    return kExitOk;
  }

  if (Status sound = CheckPackageEntries(); !sound.ok()) return Fail(sound.error());
  ProgressRecorder recorder;
  bool no_shell = false;
  InstallPlan plan;
  if (auto planned = PlanRecords(recorder, &no_shell); planned.ok()) {
    plan = std::move(planned.value());
  } else if (planned.error().kind == ErrorKind::kStopped) {
    return Stopped(false);
  } else {
    return Fail(planned.error());
  }

  // What the person should know before the changes are made.
  for (const auto& report : reports_) {
    for (const auto& note : report.notes) Warn(msg::NoteOfRecord(report, note));
  }
  if (auto done = MakeChanges(transaction, std::move(plan), shell_folder, recorder); !done.ok()) {
    if (done.error().kind == ErrorKind::kStopped) return Stopped(changes_begun_);
    return Fail(done.error());
  }
  std::string skipped;
  for (const auto& report : reports_) {
    if (report.outcome == Outcome::kAlreadyInstalled) {
      skipped += msg::AlreadyInstalled(report) + "\n";
      continue;
    }
    if (report.outcome == Outcome::kRegistered) {
      AppendHistory(msg::HistoryRegistered(env_.fs.DisplayPath(env_.package_folder), report));
      if (env_.tell_done) env_.tell_done(msg::RegisteredForUser(report));
      continue;
    }
    AppendHistory(msg::HistoryInstalled(env_.fs.DisplayPath(env_.package_folder), report));
    if (env_.tell_done) env_.tell_done(msg::InstalledClosing(report));
  }
  if (!skipped.empty()) {
    skipped.pop_back();
    // Said where the person looks when nothing else happened; noted beside a run that did more.
    if (already_installed_ == reports_.size()) {
      ui.ShowMessage(msg::NothingChanged(skipped, reports_.size()));
    } else {
      Warn(skipped);
    }
  }

  if (no_shell) {
    ui.ShowMessage(msg::kNoShell);
    return kExitNoShell;
  }
  return kExitOk;
}

std::string Form1::PackageStartedFrom() {
  // A package given with --package is the one read, wherever the installer was started.
  if (env_.current_folder.empty() || env_.package_given) return {};
  const std::string current = env_.fs.ResolvedPath(env_.current_folder);
  if (EqualsNoCase(current, env_.fs.ResolvedPath(env_.package_folder))) return {};
  auto kind = env_.fs.Stat(JoinPath(current, "info.txt"));
  return kind.ok() && kind.value() == EntryKind::kFile ? env_.fs.DisplayPath(current) : std::string();
}

std::string Form1::AsResolved(std::string folder) const {
  if (!shell_folder_as_given_.empty() && folder.rfind(shell_folder_as_given_, 0) == 0) {
    folder = shell_folder_ + folder.substr(shell_folder_as_given_.size());
  }
  return folder;
}

Result<std::string> Form1::CourseFolder(const std::string& course_name) {
  MI_RETURN_IF_ERROR(CheckCourseName(course_name));
  MI_ASSIGN_OR_RETURN(std::string folder, GetDestinationFolder(*registry_, course_name));
  return AsResolved(std::move(folder));
}

Status Form1::CheckNoTempLeft() {
  MI_ASSIGN_OR_RETURN(const bool leftover, FolderExists(*fs_, TempFolder(destination_folder_)));
  if (!leftover) return Status::Ok();
  // Left by something that was interrupted: it may hold the only copy of some pages.
  return msg::TempFolderLeft(fs_->DisplayPath(destination_folder_));
}

Result<std::vector<SupportingFolder>> Form1::FoldersBrought() {
  std::vector<SupportingFolder> brought;
  for (auto& folder : SupportingFolders(env_.package_folder, destination_folder_)) {
    MI_ASSIGN_OR_RETURN(const bool incoming, FolderExists(env_.fs, folder.from));
    if (incoming) brought.push_back(std::move(folder));
  }
  return brought;
}

Status Form1::CheckNoReadOnlyReplaced(const std::vector<SupportingFolder>& brought) {
  FileSystem& fs = env_.fs;
  for (const auto& [from, to] : brought) {
    MI_ASSIGN_OR_RETURN(const bool present, FolderExists(fs, to));
    if (!present) continue;
    MI_ASSIGN_OR_RETURN(const auto new_files, fs.ListEntries(from));
    std::set<std::string> names;
    for (const auto& entry : new_files) {
      if (entry.kind == EntryKind::kFile) names.insert(FoldedName(entry.name));
    }
    MI_ASSIGN_OR_RETURN(const auto old_files, fs.ListEntries(to));
    for (const auto& entry : old_files) {
      if (entry.kind != EntryKind::kFile || !names.count(FoldedName(entry.name))) continue;
      const std::string path = JoinPath(to, entry.name);
      MI_ASSIGN_OR_RETURN(const bool read_only, fs.IsReadOnly(path));
      // In the words the copy over it would fail with, before anything changes.
      if (read_only) return MakeError(ErrorKind::kReadOnly, "copy to", fs.DisplayPath(path), "the file is read-only");
    }
  }
  return Status::Ok();
}

Status Form1::CheckFoldersCanChange(const std::vector<SupportingFolder>& brought) {
  // The folders the record changes, where they are there: the shell's folder (the journal, a new
  // course), the course's, its pages' and those of the question and image files it brings. A
  // folder this user may not change is refused now, as the check refuses it, rather than when
  // its first file is renamed, which would then be put back.
  std::vector<std::string> folders = {shell_folder_, destination_folder_, ContentFolder(destination_folder_)};
  for (const auto& folder : brought) folders.push_back(folder.to);
  for (const auto& folder : folders) {
    if (!folder.empty()) MI_RETURN_IF_ERROR(env_.fs.CheckCanChange(folder));
  }
  return Status::Ok();
}

std::string Form1::CourseFolderShown() {
  // The course's folder as it is spelt in the shell's folder, where it is there in another
  // letter case than the module list gives: the folder the person will find. Spelt exactly as
  // given, it is that folder, whatever twin in other letters stands beside it.
  const SplitPath split = SplitLast(destination_folder_);
  if (auto entries = fs_->ListEntries(split.folder); entries.ok()) {
    const DirEntry* found = nullptr;
    for (const auto& entry : entries.value()) {
      if (!EqualsNoCase(entry.name, split.name)) continue;
      if (found == nullptr || entry.name == split.name) found = &entry;
    }
    if (found != nullptr) return fs_->DisplayPath(JoinPath(split.folder, found->name));
  }
  return fs_->DisplayPath(destination_folder_);
}

Status Form1::CheckNoLinksInCourse() {
  // Once for each course: a package of many records for one course lists it once.
  if (courses_without_links_.count(FoldedName(destination_folder_))) return Status::Ok();
  FileSystem& fs = env_.fs;
  // Each folder is listed once; its listing says what each entry is without following it.
  auto listing = [&](const std::string& folder) -> Result<std::vector<DirEntry>> {
    MI_ASSIGN_OR_RETURN(const bool there, FolderExists(fs, folder));
    if (!there) return std::vector<DirEntry>();
    return fs.ListEntries(folder);
  };
  // The folder `path`, found in its parent's listing `entries`, must not be a link.
  auto folder_sound = [&](const std::vector<DirEntry>& entries, const std::string& path) -> Status {
    const std::string name = SplitLast(path).name;
    for (const auto& entry : entries) {
      if (EqualsNoCase(entry.name, name) && entry.special) return msg::LinkInCourse(fs.DisplayPath(path), true);
    }
    return Status::Ok();
  };
  // Nor may any file in the folder `path`, whose listing is `entries`. A temporary copy's name
  // is the installer's own, not the course's: whatever stands there is cleared, never
  // followed, when the copy is made.
  auto files_sound = [&](const std::vector<DirEntry>& entries, const std::string& path) -> Status {
    for (const auto& entry : entries) {
      if (entry.special && !IsPartialCopyName(entry.name)) return msg::LinkInCourse(fs.DisplayPath(JoinPath(path, entry.name)), false);
    }
    return Status::Ok();
  };
  const SplitPath course = SplitLast(destination_folder_);
  MI_ASSIGN_OR_RETURN(const auto courses, listing(course.folder));
  const auto course_entry = std::find_if(courses.begin(), courses.end(),
                                         [&](const DirEntry& entry) { return EqualsNoCase(entry.name, course.name); });
  if (course_entry == courses.end()) return Status::Ok();
  if (course_entry->special) return msg::LinkInCourse(fs.DisplayPath(destination_folder_), true);
  const std::string content = ContentFolder(destination_folder_);
  const std::string questions = QuestionsFolder(destination_folder_), images = ImagesFolder(destination_folder_);
  MI_ASSIGN_OR_RETURN(const auto in_course, listing(destination_folder_));
  for (const std::string& folder : {content, RepositoryFolder(destination_folder_), TempFolder(destination_folder_)}) {
    MI_RETURN_IF_ERROR(folder_sound(in_course, folder));
  }
  MI_ASSIGN_OR_RETURN(const auto in_content, listing(content));
  MI_RETURN_IF_ERROR(folder_sound(in_content, questions));
  MI_RETURN_IF_ERROR(folder_sound(in_content, images));
  MI_RETURN_IF_ERROR(files_sound(in_content, content));
  for (const std::string& folder : {questions, images}) {
    MI_ASSIGN_OR_RETURN(const auto entries, listing(folder));
    MI_RETURN_IF_ERROR(files_sound(entries, folder));
  }
  courses_without_links_.insert(FoldedName(destination_folder_));
  return Status::Ok();
}

Status Form1::DeletePages(const std::vector<PageBody>& pages, UserInterface* shown) {
  const std::string content = ContentFolder(destination_folder_);
  staged_->AllowRemovingIn(content);
  for (const PageBody& page : pages) {
    MI_RETURN_IF_ERROR(fs_->DeleteFile(JoinPath(content, page.name)));
    MI_ASSIGN_OR_RETURN(const std::string companion, FindFile(*fs_, content + "\\" + Get4DigitNum(page.page) + "*.txt"));
    if (!companion.empty()) MI_RETURN_IF_ERROR(fs_->DeleteFile(JoinPath(content, companion)));
    if (shown == nullptr) continue;
    shown->SetDetail(page.name);
    shown->Repaint();
  }
  return Status::Ok();
}

Result<RecordReport> Form1::RemoveModule() {
  BatchFileSystem& fs = *fs_;
  const int module = env_.remove_module;
  MI_ASSIGN_OR_RETURN(destination_folder_, CourseFolder(env_.remove_course));
  RecordReport report;
  report.removal = true;
  report.course = env_.remove_course;
  report.course_folder = CourseFolderShown();
  report.module_number = module;
  MI_ASSIGN_OR_RETURN(const bool there, FolderExists(fs, destination_folder_));
  if (!there) {
    return msg::NoSuchCourseFolder(env_.remove_course, report.course_folder);
  }
  MI_RETURN_IF_ERROR(CheckNoTempLeft());
  MI_RETURN_IF_ERROR(CheckNoLinksInCourse());
  const std::string content = ContentFolder(destination_folder_);
  MI_ASSIGN_OR_RETURN(const std::vector<PageBody> pages, PagesOfModule(fs, content, module));
  if (pages.empty()) {
    return msg::NoPageOfModule(env_.remove_course, module);
  }
  if (!InARow(pages)) {
    return msg::PagesNotInARow("remove module " + std::to_string(module) + " from", report.course_folder,
                               pages.front().name, pages.back().name, "taking them out would not close one gap");
  }
  const int first = pages.front().page, last = pages.back().page, count = static_cast<int>(pages.size());
  ui_->SetHeading(msg::kRemovingHeading);
  MI_RETURN_IF_ERROR(DeletePages(pages, ui_));
  report.last_page = first - 1;
  report.replaced_pages = count;
  report.moved_from = last + 1;
  report.moved_by = -count;
  MI_ASSIGN_OR_RETURN(report.moved, RenumberCurrentPages(fs, *ui_, destination_folder_, static_cast<int16_t>(-count),
                                                         static_cast<int16_t>(last)));
  MI_RETURN_IF_ERROR(CheckPageNumbers(fs, content, staged_->RealPath(content),
                                      [this](const std::string& path) { return staged_->SourceOf(path); }));
  // One module fewer, where the total is a whole number.
  MI_ASSIGN_OR_RETURN(report.total_before, ReadTotalMods(*registry_, env_.remove_course));
  report.total_after = report.total_before.value_or("");
  if (report.total_before && !report.total_before->empty() &&
      report.total_before->find_first_not_of("0123456789") == std::string::npos && report.total_before->size() < 9) {
    report.total_after = std::to_string(std::max(0, std::stoi(*report.total_before) - 1));
    MI_RETURN_IF_ERROR(WriteTotalMods(*registry_, env_.remove_course, report.total_after));
  }
  return report;
}

Result<InstallPlan> Form1::PlanRemoval(ProgressRecorder& recorder) {
  InstallPlan plan;
  plan.package_folder = env_.package_folder;
  Staging staging(*this, recorder);
  auto removed = RemoveModule();
  if (!removed.ok()) {
    return msg::RemovalRefused(removed.error(), env_.check);
  }
  reports_.push_back(std::move(removed.value()));
  recorder.Compact();
  MI_ASSIGN_OR_RETURN(plan.files, staging.fs.GetNetEffect());
  plan.registry = staging.registry.writes();
  return plan;
}

ExitStatus Form1::Remove(Transaction* transaction, const std::string& shell_folder) {
  if (shell_folder.empty()) {
    if (env_.check) return Refused(msg::kNoShell);
    env_.ui.ShowMessage(msg::kNoShell);
    return kExitNoShell;
  }
  ProgressRecorder recorder;
  auto planned = PlanRemoval(recorder);
  if (env_.check) {
    if (!planned.ok()) return Refused(planned.error().Message());
    report_ += msg::DescribeRecord(reports_.back()) + msg::CanBeRemoved();
    return kExitOk;
  }
  if (!planned.ok()) {
    if (planned.error().kind == ErrorKind::kStopped) return Stopped(false);
    return Fail(planned.error());
  }
  if (auto done = MakeChanges(*transaction, std::move(planned.value()), shell_folder, recorder); !done.ok()) {
    if (done.error().kind == ErrorKind::kStopped) return Stopped(changes_begun_);
    return Fail(done.error());
  }
  const RecordReport& report = reports_.back();
  AppendHistory(msg::HistoryRemoved(env_.fs.DisplayPath(env_.package_folder), report));
  env_.ui.ShowMessage(msg::Removed(report));
  return kExitOk;
}

Status Form1::MakeChanges(Transaction& transaction, InstallPlan plan, const std::string& shell_folder,
                          ProgressRecorder& recorder) {
  // The progress worked out is shown along with the changes it belongs to.
  auto show_until = [&](size_t end) { recorder.ReplayUntil(end, env_.ui); };
  transaction.SetUndoStart([this] {
    env_.ui.SetHeading(msg::kPuttingBackHeading);
    env_.ui.SetDetail("");
    env_.ui.Repaint();
  });
  bool changed = false, undone = true;
  Status done = transaction.Execute(
      std::move(plan), shell_folder, [&](size_t step, size_t total) { show_until(recorder.size() * step / total); },
      &changed, &undone);
  changes_begun_ = changed;
  if (!done.ok() && done.error().kind == ErrorKind::kStopped) {
    if (!changed || undone) return done;
    AppendHistory(msg::HistoryStoppedNotPutBack(env_.fs.DisplayPath(env_.package_folder)));
    // Told as a failure: not everything is as it was.
    Error error = done.error();
    error.kind = ErrorKind::kIo;
    return error;
  }
  if (!done.ok()) {
    if (changed && undone) {
      AppendHistory(msg::HistoryFailed(env_.fs.DisplayPath(env_.package_folder), done.error()));
    }
    return msg::NothingInstalledAfterChanges(done.error(), changed && undone);
  }
  show_until(recorder.size());
  return Status::Ok();
}

Status Form1::CheckPackageEntries() {
  // The package's own folders first: one that is a link would have everything where it leads
  // taken for the package's, however sound each entry in it looks.
  const auto folders = PackageFolders(env_.package_folder);
  MI_ASSIGN_OR_RETURN(const auto top, env_.fs.ListEntries(env_.package_folder));
  for (const auto& entry : top) {
    if (!entry.special) continue;
    for (const std::string& folder : folders) {
      if (EqualsNoCase(entry.name, SplitLast(folder).name)) {
        return msg::PackageFolderIsALink(env_.fs.DisplayPath(JoinPath(env_.package_folder, entry.name)), env_.check);
      }
    }
  }
  for (const std::string& folder : folders) {
    MI_ASSIGN_OR_RETURN(const bool there, FolderExists(env_.fs, folder));
    if (!there) continue;
    MI_ASSIGN_OR_RETURN(const auto entries, env_.fs.ListEntries(folder));
    for (const auto& entry : entries) {
      if (entry.special) return msg::SpecialInPackage(env_.fs.DisplayPath(JoinPath(folder, entry.name)), env_.check);
      if (HasControl(entry.name)) {
        return msg::ControlInPackageName(env_.fs.DisplayPath(JoinPath(folder, entry.name)), env_.check);
      }
    }
  }
  return Status::Ok();
}

Result<InstallPlan> Form1::PlanRecords(ProgressRecorder& recorder, bool* no_shell) {
  InstallPlan plan;
  plan.package_folder = env_.package_folder;
  // Every record is worked out first, against the courses as they will stand when its turn
  // comes; what it takes is dropped before the changes are made.
  Staging staging(*this, recorder);
  while (NewModuleExist()) {
    if (StopStatus() != 0) return StoppedError();
    auto worked = InsertModule();
    if (!worked.ok()) {
      return MakeMessage(worked.error().kind,
                         msg::RecordCannotBeInstalled(record_.FirstLine, record_.CourseName, worked.error(), env_.check));
    }
    if (worked.value().outcome == Outcome::kNoShell) {
      *no_shell = true;
      break;
    }
    if (worked.value().outcome == Outcome::kAlreadyInstalled) ++already_installed_;
    reports_.push_back(std::move(worked.value()));
  }
  if (!*no_shell) CloseInfoFile();

  recorder.Compact();
  auto effect = staging.fs.GetNetEffect();
  if (!effect.ok()) return msg::NothingInstalled(effect.error());
  plan.files = std::move(effect.value());
  plan.registry = staging.registry.writes();
  return plan;
}

Result<bool> Form1::OpenInfoFile() {
  const std::string path = env_.package_folder + "\\info.txt";
  MI_ASSIGN_OR_RETURN(const bool exists, FileExists(env_.fs, path));
  if (!exists) return false;
  // A module list is a few lines per module: anything larger, or anything but a file (a pipe,
  // a device), is refused before it is read into memory.
  constexpr uint64_t kMaxModuleListSize = 1 << 20;
  auto read = env_.fs.ReadFileAtMost(path, kMaxModuleListSize);
  if (!read.ok()) {
    const Error& error = read.error();
    if (error.kind != ErrorKind::kTooLarge && error.kind != ErrorKind::kInvalidInput) return error;
    return MakeError(error.kind, "use the module list", env_.fs.DisplayPath(path), error.reason);
  }
  std::string bytes = std::move(read.value());
  MI_ASSIGN_OR_RETURN(records_, ParseModuleList(bytes, env_.fs.DisplayPath(path)));
  for (const auto& record : records_) {
    Status checked = CheckCourseName(record.CourseName);
    if (!checked.ok()) {
      Error error = checked.error();
      error.reason += " (the record on line " + std::to_string(record.FirstLine) + " of the module list " +
                      env_.fs.DisplayPath(path) + ")";
      return error;
    }
  }
  next_record_ = 0;
  return true;
}

bool Form1::NewModuleExist() {
  if (next_record_ >= records_.size()) return false;
  record_ = records_[next_record_++];
  return true;
}

void Form1::CloseInfoFile() {
  records_.clear();
  next_record_ = 0;
}

Status Form1::RenumberPages(int16_t last_page_num, RecordReport& report) {
  BatchFileSystem& fs = *fs_;
  MI_ASSIGN_OR_RETURN(report.moved,
                      RenumberCurrentPages(fs, *ui_, destination_folder_, record_.NewPageCount, last_page_num));
  MI_ASSIGN_OR_RETURN(const int module, RenumberNewPage(fs, *ui_, destination_folder_, env_.package_folder,
                                                        record_.NewFirstPage, record_.NewPageCount, last_page_num));
  if (module != 0) report.module_number = module;
  const std::string content = ContentFolder(destination_folder_);
  return CheckPageNumbers(fs, content, staged_->RealPath(content),
                          [this](const std::string& path) { return staged_->SourceOf(path); });
}

Result<Form1::ModuleInCourse> Form1::FindModuleInCourse(BatchFileSystem& fs, const std::string& content,
                                                        const std::string& package_content) {
  ModuleInCourse found;
  MI_ASSIGN_OR_RETURN(const std::string first_body,
                      FindFile(fs, package_content + "\\" + Get4DigitNum(record_.NewFirstPage) + "*.rtf"));
  found.module = first_body.empty() ? std::nullopt : FourDigitField(first_body, 4);
  if (!found.module) return found;
  MI_ASSIGN_OR_RETURN(found.present, PagesOfModule(fs, content, *found.module));
  if (found.present.empty()) return found;
  MI_ASSIGN_OR_RETURN(found.same, SameAsPackage(fs, content, found.present, package_content, record_.NewFirstPage,
                                                record_.NewPageCount));
  return found;
}

Result<RecordReport> Form1::InsertModule() {
  BatchFileSystem& fs = *fs_;
  RecordReport report;
  MI_ASSIGN_OR_RETURN(destination_folder_, GetDestinationFolder(*registry_, record_.CourseName));
  if (destination_folder_.empty()) {
    report.outcome = Outcome::kNoShell;
    return report;
  }
  destination_folder_ = AsResolved(std::move(destination_folder_));
  MI_RETURN_IF_ERROR(CheckNoTempLeft());
  MI_RETURN_IF_ERROR(CheckNoLinksInCourse());
  MI_ASSIGN_OR_RETURN(const auto brought, FoldersBrought());
  MI_RETURN_IF_ERROR(CheckNoReadOnlyReplaced(brought));
  MI_RETURN_IF_ERROR(CheckFoldersCanChange(brought));
  MI_ASSIGN_OR_RETURN(const bool course_there, FolderExists(fs, destination_folder_));
  MI_RETURN_IF_ERROR(CreateDestFolders(fs, destination_folder_));
  const std::string package_content = ContentFolder(env_.package_folder);
  MI_ASSIGN_OR_RETURN(const bool package_has_content, FolderExists(fs, package_content));
  if (!package_has_content) return msg::NoPackageContent(fs.DisplayPath(package_content));
  MI_RETURN_IF_ERROR(CheckNoHiddenPages(fs, package_content));
  staged_->AllowReplacingIn(QuestionsFolder(destination_folder_));
  staged_->AllowReplacingIn(ImagesFolder(destination_folder_));
  const std::string content = ContentFolder(destination_folder_);
  report.first_line = record_.FirstLine;
  report.course = record_.CourseName;
  report.course_folder = CourseFolderShown();
  report.new_pages = record_.NewPageCount;
  report.first_page = record_.NewFirstPage;
  if (!course_there) {
    report.notes.push_back(msg::CourseWillBeCreated(report.course_folder));
  }

  // A module is installed once: the course may hold the package's module already.
  MI_ASSIGN_OR_RETURN(const ModuleInCourse in_course, FindModuleInCourse(fs, content, package_content));
  const std::vector<PageBody>& present = in_course.present;
  if (!present.empty()) {
    report.module_number = in_course.module.value_or(0);  // there are pages of it, so there is one
    const bool same = in_course.same;
    MI_ASSIGN_OR_RETURN(const auto total, ReadTotalMods(*registry_, record_.CourseName));
    const int count = static_cast<int>(present.size());
    const std::string pages = InARow(present) ? PagesWord(present.front().page, count)
                                              : std::to_string(count) + " pages from page " +
                                                    std::to_string(present.front().page) + " on";
    if (same) {
      // The package's module, as the package has it: installed for the course, whoever installed
      // it. For this user it is installed already, or only this user's TotalMods is written:
      // nothing of the course changes.
      report.last_page = present.front().page - 1;
      report.total_before = total;
      const std::optional<std::string> registered = TotalModsForInstalledModule(total, record_.TotalMods);
      report.total_after = registered ? *registered : total.value_or("");
      if (!registered) {
        report.outcome = Outcome::kAlreadyInstalled;
        return report;
      }
      MI_RETURN_IF_ERROR(WriteTotalMods(*registry_, record_.CourseName, *registered));
      report.outcome = Outcome::kRegistered;
      return report;
    }
    if (!env_.replace) {
      return msg::HoldsModuleAlready(record_.CourseName, report.course_folder, report.module_number, pages);
    }
    MI_RETURN_IF_ERROR(ReplacePages(present, report));
  } else {
    MI_ASSIGN_OR_RETURN(const int16_t module_num,
                        FindInsertionPoint(fs, destination_folder_, record_.ProceedingModuleNum));
    if (record_.ProceedingModuleNum >= 2 && module_num != record_.ProceedingModuleNum) {
      report.notes.push_back(msg::ProceedingModuleMissing(record_.ProceedingModuleNum, module_num));
    }
    MI_ASSIGN_OR_RETURN(const std::string last_page, GetLastPageOfProceedingModule(fs, destination_folder_, module_num));
    const auto last_page_num = static_cast<int16_t>(std::stoi(last_page));
    report.after_module = module_num;
    report.last_page = last_page_num;
    report.moved_from = last_page_num + 1;
    report.moved_by = record_.NewPageCount;
    MI_ASSIGN_OR_RETURN(const NumberingFaults faults, DescribeNumbering(fs, content, last_page_num));
    MI_RETURN_IF_ERROR(CheckNoHiddenPages(fs, content, faults));
    const std::string& gap = faults.gap;
    const std::string& doubles = faults.doubles;
    Status renumbered = RenumberPages(last_page_num, report);
    if (!renumbered.ok() && renumbered.error().kind != ErrorKind::kNotFound && !(gap.empty() && doubles.empty())) {
      // A gap in the numbering after the insertion point stops the renumbering there, and a
      // second body of one page stays behind: either way pages are in the way, and that is what
      // the person has to mend.
      return msg::InTheWayOfRenumbering(renumbered.error(), doubles, gap, last_page_num);
    }
    MI_RETURN_IF_ERROR(renumbered);
  }
  MI_ASSIGN_OR_RETURN(report.supporting, MoveFileToCourseFolder(fs, env_.package_folder, destination_folder_));
  MI_ASSIGN_OR_RETURN(report.total_before, ReadTotalMods(*registry_, record_.CourseName));
  // A module that replaces the course's own was in the course already: its TotalMods is never
  // lowered either.
  const std::optional<std::string> total =
      report.replaced_pages > 0 ? TotalModsForInstalledModule(report.total_before, record_.TotalMods)
                                : std::optional<std::string>(record_.TotalMods);
  report.total_after = total ? *total : report.total_before.value_or("");
  if (total) MI_RETURN_IF_ERROR(WriteTotalMods(*registry_, record_.CourseName, *total));
  report.outcome = Outcome::kInstalled;
  return report;
}

Status Form1::ReplacePages(const std::vector<PageBody>& pages, RecordReport& report) {
  BatchFileSystem& fs = *fs_;
  const std::string content = ContentFolder(destination_folder_);
  const int first = pages.front().page, last = pages.back().page;
  if (!InARow(pages)) {
    return msg::PagesNotInARow("replace module " + std::to_string(pages.front().module) + " in",
                               fs.DisplayPath(content), pages.front().name, pages.back().name,
                               "it has no one place to replace");
  }
  // The module's pages go, bodies and companions; the pages after them move by the difference
  // in page count; the package's pages come in where the module's were.
  MI_RETURN_IF_ERROR(DeletePages(pages, nullptr));
  report.replaced_pages = static_cast<int>(pages.size());
  report.after_module = -1;
  report.last_page = first - 1;
  const int difference = record_.NewPageCount - report.replaced_pages;
  report.moved_from = last + 1;
  report.moved_by = difference;
  if (difference != 0) {
    MI_ASSIGN_OR_RETURN(report.moved, RenumberCurrentPages(fs, *ui_, destination_folder_,
                                                           static_cast<int16_t>(difference), static_cast<int16_t>(last)));
  }
  MI_ASSIGN_OR_RETURN(const int module,
                      RenumberNewPage(fs, *ui_, destination_folder_, env_.package_folder, record_.NewFirstPage,
                                      record_.NewPageCount, static_cast<int16_t>(first - 1)));
  if (module != 0) report.module_number = module;
  return CheckPageNumbers(fs, content, staged_->RealPath(content),
                          [this](const std::string& path) { return staged_->SourceOf(path); });
}

}  // namespace mi
