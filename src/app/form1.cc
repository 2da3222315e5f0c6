#include "app/form1.h"

#include "course/course_folder.h"
#include "pages/insertion_point.h"
#include "pages/renumber.h"
#include "pages/supporting_files.h"
#include "platform/file_ops.h"

namespace mi {

Form1::Form1(FileSystem& fs, Registry& registry, UserInterface& ui, std::string package_folder)
    : fs_(fs), registry_(registry), ui_(ui), package_folder_(std::move(package_folder)) {}

ExitStatus Form1::Run() {
  ui_.SetHeading("Copying files");
  ui_.Repaint();
  auto opened = OpenInfoFile();
  if (!opened.ok()) return Fail(opened.error());
  if (!opened.value()) return kExitOk;
  while (NewModuleExist()) {
    auto outcome = InsertModule();
    if (!outcome.ok()) return Fail(outcome.error());
    if (outcome.value() == Outcome::kNoShell) {
      ui_.ShowMessage(kNoShellMessage);
      return kExitNoShell;
    }
  }
  CloseInfoFile();
  return kExitOk;
}

ExitStatus Form1::Fail(const Error& error) {
  ui_.ShowMessage(error.Message());
  return kExitFailed;
}

Result<bool> Form1::OpenInfoFile() {
  const std::string path = package_folder_ + "\\info.txt";
  if (!FileExists(fs_, path)) return false;
  MI_ASSIGN_OR_RETURN(std::string bytes, fs_.ReadFile(path));
  MI_ASSIGN_OR_RETURN(records_, ParseModuleList(bytes, fs_.DisplayPath(path)));
  for (const auto& record : records_) {
    Status checked = CheckCourseName(record.CourseName);
    if (!checked.ok()) {
      Error error = checked.error();
      error.reason += " (line " + std::to_string(record.FirstLine) + " of the module list " + fs_.DisplayPath(path) + ")";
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

Result<Form1::Outcome> Form1::InsertModule() {
  MI_ASSIGN_OR_RETURN(destination_folder_, GetDestinationFolder(registry_, record_.CourseName));
  if (destination_folder_.empty()) return Outcome::kNoShell;
  MI_RETURN_IF_ERROR(CreateDestFolders(fs_, destination_folder_));
  MI_ASSIGN_OR_RETURN(const int16_t module_num,
                      FindInsertionPoint(fs_, destination_folder_, record_.ProceedingModuleNum));
  MI_ASSIGN_OR_RETURN(const std::string last_page, GetLastPageOfProceedingModule(fs_, destination_folder_, module_num));
  const auto last_page_num = static_cast<int16_t>(std::stoi(last_page));
  MI_RETURN_IF_ERROR(RenumberCurrentPages(fs_, ui_, destination_folder_, record_.NewPageCount, last_page_num));
  MI_RETURN_IF_ERROR(RenumberNewPage(fs_, ui_, destination_folder_, package_folder_, record_.NewFirstPage,
                                     record_.NewPageCount, last_page_num));
  MI_RETURN_IF_ERROR(MoveFileToCourseFolder(fs_, package_folder_, destination_folder_));
  MI_RETURN_IF_ERROR(WriteTotalMods(registry_, record_.CourseName, record_.TotalMods));
  return Outcome::kInstalled;
}

}  // namespace mi
