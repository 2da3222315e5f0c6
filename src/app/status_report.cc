// Whether each record of the package is installed, for this user: what a deployment tool asks
// before it runs a package, and a logon script before it starts one. Changes nothing, and takes
// no lock: an installation under way never waits on it.
#include <optional>
#include <string>

#include "app/form1.h"
#include "app/messages.h"
#include "course/course_folder.h"
#include "course/layout.h"
#include "pages/module_pages.h"
#include "platform/batch_file_system.h"
#include "platform/file_ops.h"

namespace mi {

Result<RecordState> Form1::StateOfRecord() {
  RecordState state;
  state.line = record_.FirstLine;
  state.course = record_.CourseName;
  state.total_wanted = record_.TotalMods;
  MI_ASSIGN_OR_RETURN(const std::string folder, CourseFolder(record_.CourseName));
  FileByFile fs(env_.fs);
  const std::string package_content = ContentFolder(env_.package_folder);
  MI_ASSIGN_OR_RETURN(state.total_now, ReadTotalMods(env_.registry, record_.CourseName));
  const std::string content = ContentFolder(AsResolved(folder));
  MI_ASSIGN_OR_RETURN(const ModuleInCourse in_course, FindModuleInCourse(fs, content, package_content));
  if (!in_course.module) return msg::NoPageOfPackage(record_.NewFirstPage, fs.DisplayPath(package_content));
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

ExitStatus Form1::ShowStatus(const std::string& shell_folder) {
  if (shell_folder.empty()) {
    report_ += std::string(msg::kNoShell) + "\n";
    return kExitNoShell;
  }
  registry_ = &env_.registry;
  auto opened = OpenInfoFile();
  if (!opened.ok()) return Refused(opened.error().Message());
  if (!opened.value()) {
    return Refused(msg::NoModuleListToCheck(env_.fs.DisplayPath(env_.package_folder), PackageStartedFrom()));
  }
  size_t installed = 0, records = 0;
  next_record_ = 0;
  while (NewModuleExist()) {
    ++records;
    auto state = StateOfRecord();
    if (!state.ok()) {
      report_ += msg::RecordStateUnknown(record_.FirstLine, record_.CourseName, state.error());
      continue;
    }
    if (state.value().kind == RecordState::kInstalled) ++installed;
    report_ += msg::DescribeRecordState(state.value());
  }
  report_ += msg::StatusVerdict(installed, records);
  return installed == records ? kExitOk : kExitFailed;
}

}  // namespace mi
