/*
 * Copies the files of a package's supporting folders into the course folders paired with them,
 * counting as it goes, and separately lists the visible subfolders of the package's questions and
 * images folders. A source folder that is absent adds nothing in either function; other failures
 * end the work at once.
 */
#include "pages/supporting_files.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "course/layout.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {

Result<SupportingFiles> MoveFileToCourseFolder(BatchFileSystem& fs, const std::string& package_folder,
                                               const std::string& destination_folder) {
  SupportingFiles counts;
  for (const auto& [source, destination] : SupportingFolders(package_folder, destination_folder)) {
    MI_ASSIGN_OR_RETURN(const bool exists, FolderExists(fs, source));
    if (!exists) continue;
    MI_ASSIGN_OR_RETURN(auto files, fs.ListFiles(source));
    if (files.empty()) continue;
    counts.copied += static_cast<int>(files.size());
    for (const auto& name : files) {
      // Counted before the copy, since afterwards every name would be found in the destination. Of
      // three files with one already there, `copied` grows by 3 and `replacing` by 1.
      MI_ASSIGN_OR_RETURN(const bool there, FileExists(fs, destination + "\\" + name));
      if (there) ++counts.replacing;
    }
    MI_RETURN_IF_ERROR(CopyFile(fs, source + "\\*.*", destination));
  }
  return counts;
}

Result<std::vector<std::string>> SupportingSubfolders(FileSystem& fs, const std::string& package_folder) {
  std::vector<std::string> found;
  for (const std::string& folder : {PackageQuestionsFolder(package_folder), PackageImagesFolder(package_folder)}) {
    auto entries = fs.ListEntries(folder);
    if (!entries.ok()) {
      if (entries.error().kind == ErrorKind::kNotFound || entries.error().kind == ErrorKind::kNotAFolder) continue;
      return entries.error();
    }
    std::vector<std::string> names;
    for (const DirEntry& entry : entries.value()) {
      if (entry.kind == EntryKind::kFolder && !entry.hidden && !entry.special) names.push_back(entry.name);
    }
    // Sorted within each folder, so the questions subfolders still come before the images ones.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return ListsBefore(a, b); });
    for (const auto& name : names) found.push_back(JoinPath(folder, name));
  }
  return found;
}

}  // namespace mi
