// The installation run: reads the package's module list and works every record out into its
// course, in the order of its procedures: OpenInfoFile, then NewModuleExist and InsertModule for
// each record, then CloseInfoFile. InsertModule works on the planner's staged view of the courses
// and the registry, so that nothing changes unless the whole package can be installed; the
// session then carries the plan out as one transaction (install_command.cc).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/planner.h"
#include "app/record_report.h"
#include "course/layout.h"
#include "app/session.h"
#include "modulelist/module_list.h"
#include "pages/module_pages.h"
#include "pages/package_pages.h"
#include "platform/batch_file_system.h"

namespace mi {

class Form1 {
 public:
  explicit Form1(Session& session);

  // Reads and checks the whole module list; false when the package has none.
  Result<bool> OpenInfoFile();
  // Takes the next record into the run state; false at the end of the list.
  bool NewModuleExist();
  void CloseInfoFile();
  // Goes through the list again from its first record.
  void RewindInfoFile() { next_record_ = 0; }
  // The record NewModuleExist took, and how many records the list holds.
  const ModuleRecord& record() const { return record_; }
  size_t record_count() const { return records_.size(); }

  // Works every record out on `planner`'s staged view, showing its progress to the planner's
  // recorder; the changes it would make, or why the package is refused. `no_shell`: the shell is
  // not installed, and nothing could be worked out.
  // Records whose places in the list `left_out` holds are passed over, as if the list did not
  // hold them: a check names each refused record and works the rest out without it.
  Result<InstallPlan> PlanRecords(Planner& planner, bool* no_shell, const std::set<size_t>& left_out = {});
  // The place in the list of the record PlanRecords refused, where it failed on one.
  std::optional<size_t> refused_record() const { return refused_record_; }
  // Installs the current record into its course, on the planner's staged file system and
  // registry; what that does.
  Result<RecordReport> InsertModule(Planner& planner);
  // The records worked out in full, and how many of them the course holds as they are.
  const std::vector<RecordReport>& reports() const { return reports_; }
  size_t already_installed() const { return already_installed_; }

  // The state of the current record, for this user, on the real courses.
  Result<RecordState> StateOfRecord();

  // The record's module, by the module number in the package's page names (none where the
  // package lacks the record's first page), the course's pages of it in `content`, and whether
  // those are the package's pages: what installing, removing and the status all ask first.
  struct ModuleInCourse {
    std::optional<int> module;
    std::vector<PageBody> present;
    bool same = false;
  };
  Result<ModuleInCourse> FindModuleInCourse(BatchFileSystem& fs, const std::string& content);

 private:
  // Opens the gap after `last_page_num` in the course's numbering and fills it with the
  // package's pages.
  Status RenumberPages(Planner& planner, int16_t last_page_num, RecordReport& report);
  // Puts the package's pages in the place of the course's `pages` of the same module.
  Status ReplacePages(Planner& planner, const std::vector<PageBody>& pages, RecordReport& report);
  // The refusals a record meets before its course is worked out, on the real file system.
  Status CheckCourse(const std::vector<SupportingFolder>& brought);
  // Refuses the current record where it names a page of a module that an earlier record installs
  // into the same course, or pages the package holds twice under one number.
  Status CheckPackagePages(BatchFileSystem& fs, const std::string& package_content);
  // What the person should know of the current record, though nothing is wrong with it: a course
  // made anew whose name is close to an existing one's, a TotalMods that is no whole number or
  // lower than this user's, module 1 given as the one to go after.
  void NoteRecord(bool course_there, const std::optional<std::string>& total_now, RecordReport& report);

  Session& session_;
  const Environment& env_;
  ModuleRecord record_;
  std::string destination_folder_;
  std::vector<ModuleRecord> records_;
  size_t next_record_ = 0;
  std::set<std::string> courses_without_links_;  // course folders CheckNoLinksInCourse found sound
  std::vector<RecordReport> reports_;
  size_t already_installed_ = 0;
  std::optional<size_t> refused_record_;
  // What the package's own numbering says, found once for every record: for each record, the
  // module of its first page and the earlier record of the same module and course; the page
  // numbers the package holds twice.
  std::vector<std::optional<int>> modules_of_records_;
  std::optional<std::vector<std::optional<size_t>>> earlier_records_;
  std::optional<std::vector<DoubledPage>> doubled_pages_;
};

// The course folder `folder` as the report shows it: spelt as it is on disk in `fs` where it is
// there in another letter case than given.
std::string CourseFolderAsOnDisk(BatchFileSystem& fs, const std::string& folder);

}  // namespace mi
