// Helpers shared by the tests: courses and packages laid out in a file system.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "doubles/memory_file_system.h"
#include "doubles/no_lock.h"
#include "doubles/recording_ui.h"

namespace mi::testing {

// The content a test gives page `page` of module `module`; `origin` tells course pages
// ("course") from a package's ("package").
std::string PageBody(int page, int module, const std::string& origin);
std::string PageCompanion(int page, int module, const std::string& origin);

// Creates a folder and any missing folder above it.
void MakeFolders(FileSystem& fs, const std::string& path);

// Adds pages first..last of `module` to `content`, creating the folder where needed:
// "PPPPMMMM.rtf" and "PPPPMMMM.txt".
void AddPages(FileSystem& fs, const std::string& content, int first, int last, int module,
              const std::string& origin);

// Every entry below a folder on disk as "relative\path" (folders end with a backslash) mapped
// to the file's content, like MemoryFileSystem::Snapshot.
std::map<std::string, std::string> SnapshotTree(const std::string& folder);

// The pages of a Content folder snapshot, as "page/module:origin" for each body, in name
// order, checking along the way that every body has its companion with matching content.
std::vector<std::string> PageLayout(const std::map<std::string, std::string>& content_snapshot);
}  // namespace mi::testing
