// The file and folder operations the installer calls, with the behaviour it relies on, built
// once on the primitives of FileSystem so that every platform behaves alike.
#pragma once

#include <string>

#include "platform/batch_file_system.h"

namespace mi {

// Whether a file (or folder) of that path exists; fails when that cannot be told.
Result<bool> FileExists(FileSystem& fs, const std::string& path);
Result<bool> FolderExists(FileSystem& fs, const std::string& path);

// Creates a folder and whatever is missing above it; a folder that another program makes
// meanwhile is taken as made.
Status CreateMissingFolders(FileSystem& fs, const std::string& path);

// The name, without its folder, of the first ordinary, non-hidden file that matches the
// wildcard pattern in the last component of `pattern`, in listing order (ascending, letter
// case ignored); empty text when none matches or the folder does not exist.
Result<std::string> FindFile(BatchFileSystem& fs, const std::string& pattern);

// With a plain source: copies that file to `destination`, a file path, or a folder path ending
// with a backslash. With wildcards in the source's last component: copies every matching file
// into the destination folder (with or without a trailing backslash) under its own name, in
// listing order; fails when nothing matches and stops at the first file that fails. Existing
// files are overwritten.
Status CopyFile(BatchFileSystem& fs, const std::string& source, const std::string& destination);

}  // namespace mi
