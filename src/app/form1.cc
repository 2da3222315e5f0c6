#include "app/form1.h"

#include <cstdint>
#include <utility>

#include "app/course_checks.h"
#include "app/messages.h"
#include "app/page_splice.h"
#include "course/course_folder.h"
#include "course/layout.h"
#include "modulelist/package_files.h"
#include "pages/insertion_point.h"
#include "pages/package_pages.h"
#include "pages/page_check.h"
#include "pages/page_names.h"
#include "pages/supporting_files.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {

Form1::Form1(Session& session) : session_(session), env_(session.env()) {}

Result<bool> Form1::OpenInfoFile() {
  const std::string path = env_.package_folder + "\\info.txt";
  MI_ASSIGN_OR_RETURN(const bool exists, FileExists(env_.fs, path));
  if (!exists) return false;
  // A module list is a few lines per module: anything larger, or anything but a file (a pipe,
  // a device), is refused before it is read into memory.
  constexpr uint64_t kMaxModuleListSize = 1 << 20;
  // The limit is 1,048,576 bytes. Being too large or not a plain file is reworded so that the
  // message speaks of the module list; other read errors pass through unchanged.
  auto read = env_.fs.ReadFileAtMost(path, kMaxModuleListSize);
  if (!read.ok()) {
    const Error& error = read.error();
    if (error.kind != ErrorKind::kTooLarge && error.kind != ErrorKind::kInvalidInput) return error;
    return MakeError(error.kind, "use the module list", env_.fs.DisplayPath(path), error.reason);
  }
  std::string bytes = std::move(read.value());
  MI_ASSIGN_OR_RETURN(records_, ParseModuleList(bytes, env_.fs.DisplayPath(path)));
  // All names are checked before the first record is worked out, so a bad name on the last line
  // refuses the package at once. The reason gains the line number, which the name check itself
  // does not know.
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
  // The record is copied, so record_ remains usable after CloseInfoFile clears the list.
  record_ = records_[next_record_++];
  return true;
}

void Form1::CloseInfoFile() {
  records_.clear();
  next_record_ = 0;
}

Result<InstallPlan> Form1::PlanRecords(Planner& planner, bool* no_shell, const std::set<size_t>& left_out) {
  // Every record is worked out first, against the courses as they will stand when its turn
  // comes; what it takes is dropped before the changes are made.
  RewindInfoFile();
  reports_.clear();
  already_installed_ = 0;
  courses_without_links_.clear();
  refused_record_.reset();
  while (NewModuleExist()) {
    if (session_.StopStatus() != 0) return StoppedError();
    if (left_out.count(next_record_ - 1)) continue;
    auto worked = InsertModule(planner);
    if (!worked.ok()) {
      refused_record_ = next_record_ - 1;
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
  // Folders inside the package's question and image folders are not copied: said once, with
  // the first record worked out.
  if (!reports_.empty()) {
    MI_ASSIGN_OR_RETURN(const auto subfolders, SupportingSubfolders(env_.fs, env_.package_folder));
    if (!subfolders.empty()) {
      std::vector<std::string> shown;
      for (const auto& folder : subfolders) shown.push_back(env_.fs.DisplayPath(folder));
      reports_.front().notes.push_back(msg::SubfoldersNotCopied(shown));
    }
  }
  return planner.Finish(env_.package_folder);
}

Result<Form1::ModuleInCourse> Form1::FindModuleInCourse(BatchFileSystem& fs, const std::string& content) {
  const std::string package_content = ContentFolder(env_.package_folder);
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

Status Form1::CheckCourse(const std::vector<SupportingFolder>& brought) {
  FileSystem& fs = env_.fs;
  MI_RETURN_IF_ERROR(CheckNoTempLeft(fs, destination_folder_));
  // Once for each course: a package of many records for one course lists it once.
  if (!courses_without_links_.count(FoldedName(destination_folder_))) {
    MI_RETURN_IF_ERROR(CheckNoLinksInCourse(fs, destination_folder_));
    courses_without_links_.insert(FoldedName(destination_folder_));
  }
  MI_RETURN_IF_ERROR(CheckNoReadOnlyReplaced(fs, brought));
  // The folders the record changes, where they are there: the shell's folder (the journal, a new
  // course), the course's, its pages' and those of the question and image files it brings. A
  // folder this user may not change is refused now, as the check refuses it, rather than when
  // its first file is renamed, which would then be put back.
  std::vector<std::string> folders = {session_.shell_folder(), destination_folder_, ContentFolder(destination_folder_)};
  for (const auto& folder : brought) folders.push_back(folder.to);
  return CheckFoldersCanChange(fs, folders);
}

Result<RecordReport> Form1::InsertModule(Planner& planner) {
  StagedFileSystem& fs = planner.fs();
  Registry& registry = planner.registry();
  RecordReport report;
  MI_ASSIGN_OR_RETURN(destination_folder_, GetDestinationFolder(registry, record_.CourseName));
  if (destination_folder_.empty()) {
    report.outcome = Outcome::kNoShell;
    return report;
  }
  destination_folder_ = session_.AsResolved(std::move(destination_folder_));
  MI_ASSIGN_OR_RETURN(const auto brought, FoldersBrought(env_.fs, env_.package_folder, destination_folder_));
  MI_RETURN_IF_ERROR(CheckCourse(brought));
  MI_ASSIGN_OR_RETURN(const bool course_there, FolderExists(fs, destination_folder_));
  MI_RETURN_IF_ERROR(CreateDestFolders(fs, destination_folder_));
  const std::string package_content = ContentFolder(env_.package_folder);
  MI_ASSIGN_OR_RETURN(const bool package_has_content, FolderExists(fs, package_content));
  if (!package_has_content) return msg::NoPackageContent(fs.DisplayPath(package_content));
  MI_RETURN_IF_ERROR(CheckNoHiddenPages(fs, package_content));
  MI_RETURN_IF_ERROR(CheckPackagePages(fs, package_content));
  fs.AllowReplacingIn(QuestionsFolder(destination_folder_));
  fs.AllowReplacingIn(ImagesFolder(destination_folder_));
  const std::string content = ContentFolder(destination_folder_);
  report.first_line = record_.FirstLine;
  report.course = record_.CourseName;
  report.course_folder = CourseFolderAsOnDisk(fs, destination_folder_);
  report.new_pages = record_.NewPageCount;
  report.first_page = record_.NewFirstPage;
  if (!course_there) {
    report.notes.push_back(msg::CourseWillBeCreated(report.course_folder));
  }

  // A module is installed once: the course may hold the package's module already.
  MI_ASSIGN_OR_RETURN(const ModuleInCourse in_course, FindModuleInCourse(fs, content));
  const std::vector<PageBody>& present = in_course.present;
  if (!present.empty()) {
    report.module_number = in_course.module.value_or(0);  // there are pages of it, so there is one
    MI_ASSIGN_OR_RETURN(const auto total, ReadTotalMods(registry, record_.CourseName));
    const int count = static_cast<int>(present.size());
    const std::string pages = InARow(present) ? PagesWord(present.front().page, count)
                                              : std::to_string(count) + " pages from page " +
                                                    std::to_string(present.front().page) + " on";
    if (in_course.same) {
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
      MI_RETURN_IF_ERROR(WriteTotalMods(registry, record_.CourseName, *registered));
      report.outcome = Outcome::kRegistered;
      return report;
    }
    if (!env_.replace) {
      return msg::HoldsModuleAlready(record_.CourseName, report.course_folder, report.module_number, pages);
    }
    MI_RETURN_IF_ERROR(ReplacePages(planner, present, report));
  } else {
    MI_ASSIGN_OR_RETURN(const int16_t module_num,
                        FindInsertionPoint(fs, destination_folder_, record_.ProceedingModuleNum));
    if (record_.ProceedingModuleNum >= 2 && module_num != record_.ProceedingModuleNum) {
      report.notes.push_back(msg::ProceedingModuleMissing(record_.ProceedingModuleNum, module_num));
    }
    MI_ASSIGN_OR_RETURN(const auto total_now, ReadTotalMods(registry, record_.CourseName));
    NoteRecord(course_there, total_now, report);
    MI_ASSIGN_OR_RETURN(const std::string last_page, GetLastPageOfProceedingModule(fs, destination_folder_, module_num));
    const auto last_page_num = static_cast<int16_t>(std::stoi(last_page));
    report.after_module = module_num;
    report.last_page = last_page_num;
    report.moved_from = last_page_num + 1;
    report.moved_by = record_.NewPageCount;
    MI_ASSIGN_OR_RETURN(const NumberingFaults faults, DescribeNumbering(fs, content, last_page_num));
    MI_RETURN_IF_ERROR(CheckNoHiddenPages(fs, content, faults));
    Status renumbered = RenumberPages(planner, last_page_num, report);
    if (!renumbered.ok() && renumbered.error().kind != ErrorKind::kNotFound &&
        !(faults.gap.empty() && faults.doubles.empty())) {
      // A gap in the numbering after the insertion point stops the renumbering there, and a
      // second body of one page stays behind: either way pages are in the way, and that is what
      // the person has to mend.
      return msg::InTheWayOfRenumbering(renumbered.error(), faults.doubles, faults.gap, last_page_num);
    }
    MI_RETURN_IF_ERROR(renumbered);
  }
  MI_ASSIGN_OR_RETURN(report.supporting, MoveFileToCourseFolder(fs, env_.package_folder, destination_folder_));
  MI_ASSIGN_OR_RETURN(report.total_before, ReadTotalMods(registry, record_.CourseName));
  // A module that replaces the course's own was in the course already: its TotalMods is never
  // lowered either.
  const std::optional<std::string> total =
      report.replaced_pages > 0 ? TotalModsForInstalledModule(report.total_before, record_.TotalMods)
                                : std::optional<std::string>(record_.TotalMods);
  report.total_after = total ? *total : report.total_before.value_or("");
  if (total) MI_RETURN_IF_ERROR(WriteTotalMods(registry, record_.CourseName, *total));
  report.outcome = Outcome::kInstalled;
  return report;
}

Status Form1::RenumberPages(Planner& planner, int16_t last_page_num, RecordReport& report) {
  PageSplice splice;
  splice.course_folder = destination_folder_;
  splice.after = last_page_num;
  splice.package_folder = env_.package_folder;
  splice.incoming_first = record_.NewFirstPage;
  splice.incoming_count = record_.NewPageCount;
  MI_ASSIGN_OR_RETURN(const SpliceDone done, ApplySplice(planner.fs(), planner.recorder(), splice));
  report.moved = done.moved;
  if (done.module != 0) report.module_number = done.module;
  return Status::Ok();
}

Status Form1::ReplacePages(Planner& planner, const std::vector<PageBody>& pages, RecordReport& report) {
  if (!InARow(pages)) {
    return msg::PagesNotInARow("replace module " + std::to_string(pages.front().module) + " in",
                               planner.fs().DisplayPath(ContentFolder(destination_folder_)), pages.front().name,
                               pages.back().name, "it has no one place to replace");
  }
  // The module's pages go, bodies and companions; the pages after them move by the difference
  // in page count; the package's pages come in where the module's were.
  PageSplice splice;
  splice.course_folder = destination_folder_;
  splice.after = pages.front().page - 1;
  splice.removed = pages;
  splice.package_folder = env_.package_folder;
  splice.incoming_first = record_.NewFirstPage;
  splice.incoming_count = record_.NewPageCount;
  report.replaced_pages = static_cast<int>(pages.size());
  report.last_page = splice.after;
  report.moved_from = SpliceMovedFrom(splice);
  report.moved_by = SpliceMovedBy(splice);
  MI_ASSIGN_OR_RETURN(const SpliceDone done, ApplySplice(planner.fs(), planner.recorder(), splice));
  report.moved = done.moved;
  if (done.module != 0) report.module_number = done.module;
  return Status::Ok();
}

Result<RecordState> Form1::StateOfRecord() {
  RecordState state;
  state.line = record_.FirstLine;
  state.course = record_.CourseName;
  state.total_wanted = record_.TotalMods;
  MI_ASSIGN_OR_RETURN(const std::string folder, session_.CourseFolder(env_.registry, record_.CourseName));
  FileByFile fs(env_.fs);
  state.course_folder = CourseFolderAsOnDisk(fs, folder);
  MI_ASSIGN_OR_RETURN(state.total_now, ReadTotalMods(env_.registry, record_.CourseName));
  MI_ASSIGN_OR_RETURN(const ModuleInCourse in_course, FindModuleInCourse(fs, ContentFolder(folder)));
  if (!in_course.module) {
    return msg::NoPageOfPackage(record_.NewFirstPage, fs.DisplayPath(ContentFolder(env_.package_folder)));
  }
  state.module = *in_course.module;
  if (in_course.present.empty()) return state;  // not installed: the course or its pages are not there yet
  state.first_page = in_course.present.front().page;
  state.pages = static_cast<int>(in_course.present.size());
  if (!in_course.same) {
    state.kind = RecordState::kDiffers;
  } else {
    state.kind = TotalModsForInstalledModule(state.total_now, record_.TotalMods) ? RecordState::kNotRegistered
                                                                                 : RecordState::kInstalled;
  }
  return state;
}

Status Form1::CheckPackagePages(BatchFileSystem& fs, const std::string& package_content) {
  if (!earlier_records_) {
    MI_ASSIGN_OR_RETURN(const auto bodies, ListPageBodies(fs, package_content));
    modules_of_records_ = ModulesOfRecords(records_, bodies);
    earlier_records_ = EarlierRecordsOfModules(records_, modules_of_records_);
    MI_ASSIGN_OR_RETURN(doubled_pages_, DoubledPackagePages(fs, package_content, 0, kHighestPage + 1));
  }
  const size_t current = next_record_ - 1;
  const std::string content_shown = fs.DisplayPath(package_content);
  // A package whose modules are each numbered from page 1 names module 1's pages again and again:
  // said as such, before the pages it holds twice.
  if (current < earlier_records_->size() && (*earlier_records_)[current]) {
    return msg::RecordRepeatsModule(content_shown, record_.NewFirstPage, *modules_of_records_[current],
                                    records_[*(*earlier_records_)[current]].FirstLine);
  }
  for (const DoubledPage& doubled : *doubled_pages_) {
    if (doubled.page >= record_.NewFirstPage && doubled.page < record_.NewFirstPage + record_.NewPageCount) {
      return msg::DoubledPackagePage(content_shown, doubled.page, doubled.names, doubled.companions);
    }
  }
  return Status::Ok();
}

void Form1::NoteRecord(bool course_there, const std::optional<std::string>& total_now, RecordReport& report) {
  // A course made anew whose name is a letter, a letter case or an accent's spelling away from
  // an existing course's: most likely a slip of the author's.
  if (!course_there && !session_.shell_folder().empty()) {
    if (auto courses = CourseNamesIn(env_.fs, session_.shell_folder()); courses.ok()) {
      if (auto similar = SimilarCourseName(record_.CourseName, courses.value())) {
        report.notes.push_back(msg::SimilarCourse(record_.CourseName, *similar));
      }
    }
  }
  switch (NoteOnTotalMods(total_now, record_.TotalMods)) {
    case TotalModsNote::kNotWholeNumber:
      report.notes.push_back(msg::TotalModsNotWhole(record_.TotalMods, record_.FirstLine + 4));
      break;
    case TotalModsNote::kLowerThanNow:
      report.notes.push_back(msg::TotalModsLower(record_.TotalMods, total_now.value_or(""), record_.FirstLine + 4));
      break;
    case TotalModsNote::kNone:
      break;
  }
  if (record_.ProceedingModuleNum == 1) report.notes.push_back(msg::ProceedingModuleOne(record_.FirstLine + 2));
}

std::string CourseFolderAsOnDisk(BatchFileSystem& fs, const std::string& folder) {
  // The course's folder as it is spelt in the shell's folder, where it is there in another
  // letter case than the module list gives: the folder the person will find. Spelt exactly as
  // given, it is that folder, whatever twin in other letters stands beside it.
  const SplitPath split = SplitLast(folder);
  if (auto entries = fs.ListEntries(split.folder); entries.ok()) {
    const DirEntry* found = nullptr;
    for (const auto& entry : entries.value()) {
      if (!EqualsNoCase(entry.name, split.name)) continue;
      if (found == nullptr || entry.name == split.name) found = &entry;
    }
    if (found != nullptr) return fs.DisplayPath(JoinPath(split.folder, found->name));
  }
  return fs.DisplayPath(folder);
}

}  // namespace mi
