// Question and image files: copied from the package's Questions and Images folders into the
// course's Content\Questions and Content\Images, replacing files of the same name.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace mi {

// A missing or empty source folder is skipped; a copy that fails is reported.
Status MoveFileToCourseFolder(FileSystem& fs, const std::string& package_folder,
                              const std::string& destination_folder);

}  // namespace mi
