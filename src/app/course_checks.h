// What refuses a record before anything of its course is worked out, each looked at on the real
// file system: what the changes would meet there, said now rather than as a change fails and is
// put back.
#pragma once

#include <string>
#include <vector>

#include "course/layout.h"
#include "pages/supporting_files.h"
#include "platform/file_system.h"

namespace mi {

// Refuses the course in `course_folder` while it holds a Temp folder left by a run that did not
// finish: it may hold the only copy of some pages.
Status CheckNoTempLeft(FileSystem& fs, const std::string& course_folder);

// Refuses a course folder, or a folder in it that the run works in, that is a link (or a
// junction), and a link, pipe or device among the files in them: nothing of a course is
// changed or read through a link.
Status CheckNoLinksInCourse(FileSystem& fs, const std::string& course_folder);

// The package's folders of question and image files that are there, with the course's folders
// their files go to.
Result<std::vector<SupportingFolder>> FoldersBrought(FileSystem& fs, const std::string& package_folder,
                                                     const std::string& course_folder);

// Refuses a read-only question or image file of the course that a package's file of the same
// name would replace, in the words the copy over it would fail with.
Status CheckNoReadOnlyReplaced(FileSystem& fs, const std::vector<SupportingFolder>& brought);

// Refuses a folder of `folders` (those there; empty names are passed over) that this user may
// not change (no permission, a read-only volume), as its first change would fail.
Status CheckFoldersCanChange(FileSystem& fs, const std::vector<std::string>& folders);

// Refuses a link, a pipe or a device among the package's own folders, pages, question and image
// files, and a name holding a control character, naming it (`check`: in a check's words).
Status CheckPackageEntries(FileSystem& fs, const std::string& package_folder, bool check);

}  // namespace mi
