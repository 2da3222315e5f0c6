/*
 * Takes each source folder paired with its destination, counts the files it holds and those
 * already present there, then copies them as one wildcard batch.
 */
#include "pages/supporting_files.h"

#include <string>
#include <utility>

#include "course/layout.h"
#include "platform/file_ops.h"

namespace mi {

Result<SupportingFiles> MoveFileToCourseFolder(BatchFileSystem& fs, const std::string& package_folder,
                                               const std::string& destination_folder) {
  SupportingFiles counts;
  for (const auto& [source, destination] : SupportingFolders(package_folder, destination_folder)) {
    MI_ASSIGN_OR_RETURN(const bool exists, FolderExists(fs, source));
    if (!exists) continue;
    MI_ASSIGN_OR_RETURN(auto files, fs.ListFiles(source));
    // CopyFile fails with kNotFound when its wildcard matches nothing, so an empty folder must not
    // reach it.
    if (files.empty()) continue;
    counts.copied += static_cast<int>(files.size());
    for (const auto& name : files) {
      // Asked before the copy: afterwards every name would be found there.
      MI_ASSIGN_OR_RETURN(const bool there, FileExists(fs, destination + "\\" + name));
      if (there) ++counts.replacing;
    }
    MI_RETURN_IF_ERROR(CopyFile(fs, source + "\\*.*", destination));
  }
  return counts;
}

}  // namespace mi
