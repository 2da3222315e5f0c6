#include "pages/supporting_files.h"

#include "platform/file_ops.h"

namespace mi {

Status MoveFileToCourseFolder(BatchFileSystem& fs, const std::string& package_folder,
                              const std::string& destination_folder, SupportingFiles* counts) {
  for (const char* folder : {"\\Questions", "\\Images"}) {
    const std::string source = package_folder + folder;
    MI_ASSIGN_OR_RETURN(const bool exists, FolderExists(fs, source));
    if (!exists) continue;
    MI_ASSIGN_OR_RETURN(auto files, fs.ListFiles(source));
    if (files.empty()) continue;
    if (counts) {
      counts->copied += static_cast<int>(files.size());
      for (const auto& name : files) {
        MI_ASSIGN_OR_RETURN(const bool there, FileExists(fs, destination_folder + "\\Content" + folder + "\\" + name));
        if (there) ++counts->replacing;
      }
    }
    MI_RETURN_IF_ERROR(CopyFile(fs, source + "\\*.*", destination_folder + "\\Content" + folder));
  }
  return Status::Ok();
}

}  // namespace mi
