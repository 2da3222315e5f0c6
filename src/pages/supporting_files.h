// Question and image files: copied from the package's Questions and Images folders into the
// course's Content\Questions and Content\Images, replacing files of the same name.
#pragma once

#include <string>
#include <vector>

#include "platform/batch_file_system.h"

namespace mi {

struct SupportingFiles {
  int copied = 0;
  int replacing = 0;  // of those, files that take the place of one of the same name
};

// A missing or empty source folder is skipped; a copy that fails is reported. How many files
// were copied.
Result<SupportingFiles> MoveFileToCourseFolder(BatchFileSystem& fs, const std::string& package_folder,
                                               const std::string& destination_folder);

// The folders inside the package's Questions and Images folders, which are not copied (only the
// files directly in those two go into the course): each as its path, the package folder's and
// all, Questions' first, each folder's in listing order. Hidden folders and links are passed by,
// as the copy passes them by; none where neither folder exists.
Result<std::vector<std::string>> SupportingSubfolders(FileSystem& fs, const std::string& package_folder);

}  // namespace mi
