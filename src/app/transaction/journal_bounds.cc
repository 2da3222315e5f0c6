#include "app/transaction/journal_bounds.h"

#include <vector>

#include "platform/names.h"

namespace mi {
namespace {

// How many components of `path` lie below `folder` (0: the folder itself); -1 where the path is
// not in it, or where a component steps out of it or back ("." or "..").
int DepthBelow(const std::string& path, const std::vector<std::string>& folder) {
  const std::vector<std::string> parts = PathComponents(path);
  if (parts.size() < folder.size()) return -1;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (!EqualsNoCase(parts[i], folder[i])) return -1;
  }
  for (size_t i = folder.size(); i < parts.size(); ++i) {
    if (parts[i] == "." || parts[i] == "..") return -1;
  }
  return static_cast<int>(parts.size() - folder.size());
}

// The course's name, for a path in or at a course folder.
std::string CourseOf(const std::string& path, const std::vector<std::string>& courses) {
  return PathComponents(path)[courses.size()];
}

bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string::npos;
}

}  // namespace

std::optional<std::string> JournalOutOfBounds(const Journal& journal, const std::string& courses_folder,
                                              const std::string& files_folder) {
  if (journal.legacy) {
    return std::string("it is of the older kind without a checksum, which is followed only from the user's "
                       "own folder");
  }
  const std::vector<std::string> courses = PathComponents(courses_folder);
  const std::vector<std::string> own = PathComponents(files_folder);
  // `least` components below the courses folder: 1 for a course folder itself, 2 for what is in
  // one.
  auto in_course = [&](const std::string& path, int least) {
    const int depth = DepthBelow(path, courses);
    return depth >= least && CourseOf(path, courses)[0] != '.';
  };
  auto in_own = [&](const std::string& path) { return DepthBelow(path, own) >= 1; };
  auto outside = [](const std::string& path, const char* what) {
    return "it names \"" + path + "\", " + what;
  };
  for (const auto& folder : journal.folders) {
    if (!in_course(folder, 1)) return outside(folder, "which is not in a course of the folder it was found in");
  }
  const RenameList& renames = journal.renames;
  std::vector<bool> folder_in_course(renames.folders().size()), folder_own(renames.folders().size());
  for (uint32_t k = 0; k < renames.folders().size(); ++k) {
    const std::string folder = renames.FolderPath(k);
    folder_in_course[k] = in_course(folder, 1);
    folder_own[k] = DepthBelow(folder, own) >= 0;
  }
  for (size_t i = 0; i < renames.size(); ++i) {
    const auto& rename = renames[i];
    if (!PlainName(rename.from_name)) return outside(renames.From(i), "which is not a file's name");
    if (!PlainName(rename.to_name)) return outside(renames.To(i), "which is not a file's name");
    for (const auto& [folder, path] : {std::pair{rename.from_folder, renames.From(i)}, {rename.to_folder, renames.To(i)}}) {
      if (!folder_in_course[folder] && !folder_own[folder]) {
        return outside(path, "which is not in a course of the folder it was found in");
      }
    }
    // A file moves within the courses, or out of a course into the journal's own folder (a page
    // removed) and back; never from one place outside a course to another.
    if (!folder_in_course[rename.from_folder] && !folder_in_course[rename.to_folder]) {
      return outside(renames.To(i), "which is not in a course of the folder it was found in");
    }
  }
  for (const auto& copy : journal.copies) {
    if (!in_course(copy.to, 2)) return outside(copy.to, "which is not in a course of the folder it was found in");
    if (!copy.backup.empty() && !in_own(copy.backup)) {
      return outside(copy.backup, "which is not in the journal's own folder");
    }
  }
  return std::nullopt;
}

}  // namespace mi
