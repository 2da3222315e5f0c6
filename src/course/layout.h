// Where things lie in a course folder, as the shell reads it: pages in Content, question and
// image files in Content\Questions and Content\Images, and the Temp folder the renumbering goes
// through; and in a package folder: pages in Content, question and image files in Questions and
// Images. Spelt here once.
#pragma once

#include <array>
#include <string>

namespace mi {

inline std::string ContentFolder(const std::string& course_or_package) { return course_or_package + "\\Content"; }
inline std::string QuestionsFolder(const std::string& course) { return course + "\\Content\\Questions"; }
inline std::string ImagesFolder(const std::string& course) { return course + "\\Content\\Images"; }
inline std::string RepositoryFolder(const std::string& course) { return course + "\\Repository"; }
inline std::string TempFolder(const std::string& course) { return course + "\\Temp"; }
inline std::string PackageQuestionsFolder(const std::string& package) { return package + "\\Questions"; }
inline std::string PackageImagesFolder(const std::string& package) { return package + "\\Images"; }

// A package's own folders: its pages, its question files, its image files.
inline std::array<std::string, 3> PackageFolders(const std::string& package) {
  return {ContentFolder(package), PackageQuestionsFolder(package), PackageImagesFolder(package)};
}

// A package's folder of question or image files, and the course's folder they are copied into.
struct SupportingFolder {
  std::string from, to;
};
inline std::array<SupportingFolder, 2> SupportingFolders(const std::string& package, const std::string& course) {
  return {{{PackageQuestionsFolder(package), QuestionsFolder(course)}, {PackageImagesFolder(package), ImagesFolder(course)}}};
}

}  // namespace mi
