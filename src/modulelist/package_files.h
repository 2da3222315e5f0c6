// The module list as a package's author may have saved it under another name: Windows hides a
// file's extension where it knows the file's type, so a text file renamed to "info.txt" in File
// Explorer is named "info.txt.txt", and shows as "info.txt".
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace mi {

// The name of the file directly in `package_folder` that is plainly the module list under the
// name Windows gave it: "info.txt" followed by one or more ".txt" (in any letter case, as
// "Info.TXT.txt"). Nothing where the folder holds info.txt itself, holds no such file, or
// cannot be listed: this only explains a list that is missing. Hidden entries and links are
// passed by, as every search of the package passes them by.
std::optional<std::string> MisnamedModuleList(FileSystem& fs, const std::string& package_folder);

}  // namespace mi
