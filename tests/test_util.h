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

// The registry of a user whose shell is in C:\Shell, and with the course "Algebra" at TotalMods 3.
inline constexpr char kShellRegistryText[] =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"
    "\"path\"=\"C:\\\\Shell\\\\\"\n";
inline constexpr char kShellAndAlgebraRegistryText[] =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n"
    "\"path\"=\"C:\\\\Shell\\\\\"\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package\\Algebra]\n"
    "\"TotalMods\"=\"3\"\n";

// The worked example in `fs`: a course "Algebra" in C:\Shell of modules 1 (pages 1-4), 2 (5-9)
// and 3 (10-12) with a question file, and a package in D:\Package whose module 4 (three pages
// and a question file that replaces the course's) goes after module 2.
void AddWorkedExample(MemoryFileSystem& fs);

// Every entry below a folder on disk as "relative\path" (folders end with a backslash) mapped
// to the file's content, like MemoryFileSystem::Snapshot.
std::map<std::string, std::string> SnapshotTree(const std::string& folder);

// The pages of a Content folder snapshot, as "page/module:origin" for each body, in name
// order, checking along the way that every body has its companion with matching content.
std::vector<std::string> PageLayout(const std::map<std::string, std::string>& content_snapshot);
}  // namespace mi::testing
