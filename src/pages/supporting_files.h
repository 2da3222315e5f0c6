// Question and image files: copied from the package's Questions and Images folders into the
// course's Content\Questions and Content\Images, replacing files of the same name.
#pragma once

#include <string>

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

}  // namespace mi
