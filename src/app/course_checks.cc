#include "app/course_checks.h"

#include <algorithm>
#include <set>

#include "app/messages.h"
#include "course/layout.h"
#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/text.h"

namespace mi {

Status CheckNoTempLeft(FileSystem& fs, const std::string& course_folder) {
  MI_ASSIGN_OR_RETURN(const bool leftover, FolderExists(fs, TempFolder(course_folder)));
  if (!leftover) return Status::Ok();
  // Left by something that was interrupted: it may hold the only copy of some pages.
  return msg::TempFolderLeft(fs.DisplayPath(course_folder));
}

Result<std::vector<SupportingFolder>> FoldersBrought(FileSystem& fs, const std::string& package_folder,
                                                     const std::string& course_folder) {
  std::vector<SupportingFolder> brought;
  for (auto& folder : SupportingFolders(package_folder, course_folder)) {
    MI_ASSIGN_OR_RETURN(const bool incoming, FolderExists(fs, folder.from));
    if (incoming) brought.push_back(std::move(folder));
  }
  return brought;
}

Status CheckNoReadOnlyReplaced(FileSystem& fs, const std::vector<SupportingFolder>& brought) {
  for (const auto& [from, to] : brought) {
    MI_ASSIGN_OR_RETURN(const bool present, FolderExists(fs, to));
    if (!present) continue;
    MI_ASSIGN_OR_RETURN(const auto new_files, fs.ListEntries(from));
    std::set<std::string> names;
    for (const auto& entry : new_files) {
      if (entry.kind == EntryKind::kFile) names.insert(FoldedName(entry.name));
    }
    MI_ASSIGN_OR_RETURN(const auto old_files, fs.ListEntries(to));
    for (const auto& entry : old_files) {
      if (entry.kind != EntryKind::kFile || !names.count(FoldedName(entry.name))) continue;
      const std::string path = JoinPath(to, entry.name);
      MI_ASSIGN_OR_RETURN(const bool read_only, fs.IsReadOnly(path));
      // In the words the copy over it would fail with, before anything changes.
      if (read_only) return MakeError(ErrorKind::kReadOnly, "copy to", fs.DisplayPath(path), "the file is read-only");
    }
  }
  return Status::Ok();
}

Status CheckNoLinksInCourse(FileSystem& fs, const std::string& course_folder) {
  // Each folder is listed once; its listing says what each entry is without following it.
  auto listing = [&](const std::string& folder) -> Result<std::vector<DirEntry>> {
    MI_ASSIGN_OR_RETURN(const bool there, FolderExists(fs, folder));
    if (!there) return std::vector<DirEntry>();
    return fs.ListEntries(folder);
  };
  // The folder `path`, found in its parent's listing `entries`, must not be a link.
  auto folder_sound = [&](const std::vector<DirEntry>& entries, const std::string& path) -> Status {
    const std::string name = SplitLast(path).name;
    for (const auto& entry : entries) {
      if (EqualsNoCase(entry.name, name) && entry.special) return msg::LinkInCourse(fs.DisplayPath(path), true);
    }
    return Status::Ok();
  };
  // Nor may any file in the folder `path`, whose listing is `entries`. A temporary copy's name
  // is the installer's own, not the course's: whatever stands there is cleared, never
  // followed, when the copy is made.
  auto files_sound = [&](const std::vector<DirEntry>& entries, const std::string& path) -> Status {
    for (const auto& entry : entries) {
      if (entry.special && !IsPartialCopyName(entry.name)) return msg::LinkInCourse(fs.DisplayPath(JoinPath(path, entry.name)), false);
    }
    return Status::Ok();
  };
  const SplitPath course = SplitLast(course_folder);
  MI_ASSIGN_OR_RETURN(const auto courses, listing(course.folder));
  const auto course_entry = std::find_if(courses.begin(), courses.end(),
                                         [&](const DirEntry& entry) { return EqualsNoCase(entry.name, course.name); });
  if (course_entry == courses.end()) return Status::Ok();
  if (course_entry->special) return msg::LinkInCourse(fs.DisplayPath(course_folder), true);
  const std::string content = ContentFolder(course_folder);
  const std::string questions = QuestionsFolder(course_folder), images = ImagesFolder(course_folder);
  MI_ASSIGN_OR_RETURN(const auto in_course, listing(course_folder));
  for (const std::string& folder : {content, RepositoryFolder(course_folder), TempFolder(course_folder)}) {
    MI_RETURN_IF_ERROR(folder_sound(in_course, folder));
  }
  MI_ASSIGN_OR_RETURN(const auto in_content, listing(content));
  MI_RETURN_IF_ERROR(folder_sound(in_content, questions));
  MI_RETURN_IF_ERROR(folder_sound(in_content, images));
  MI_RETURN_IF_ERROR(files_sound(in_content, content));
  for (const std::string& folder : {questions, images}) {
    MI_ASSIGN_OR_RETURN(const auto entries, listing(folder));
    MI_RETURN_IF_ERROR(files_sound(entries, folder));
  }
  return Status::Ok();
}

Status CheckPackageEntries(FileSystem& fs, const std::string& package_folder, bool check) {
  // The package's own folders first: one that is a link would have everything where it leads
  // taken for the package's, however sound each entry in it looks.
  const auto folders = PackageFolders(package_folder);
  MI_ASSIGN_OR_RETURN(const auto top, fs.ListEntries(package_folder));
  for (const auto& entry : top) {
    if (!entry.special) continue;
    for (const std::string& folder : folders) {
      if (EqualsNoCase(entry.name, SplitLast(folder).name)) {
        return msg::PackageFolderIsALink(fs.DisplayPath(JoinPath(package_folder, entry.name)), check);
      }
    }
  }
  for (const std::string& folder : folders) {
    MI_ASSIGN_OR_RETURN(const bool there, FolderExists(fs, folder));
    if (!there) continue;
    MI_ASSIGN_OR_RETURN(const auto entries, fs.ListEntries(folder));
    for (const auto& entry : entries) {
      if (entry.special) return msg::SpecialInPackage(fs.DisplayPath(JoinPath(folder, entry.name)), check);
      if (HasControl(entry.name)) {
        return msg::ControlInPackageName(fs.DisplayPath(JoinPath(folder, entry.name)), check);
      }
    }
  }
  return Status::Ok();
}

Status CheckFoldersCanChange(FileSystem& fs, const std::vector<std::string>& folders) {
  for (const auto& folder : folders) {
    if (!folder.empty()) MI_RETURN_IF_ERROR(fs.CheckCanChange(folder));
  }
  return Status::Ok();
}

}  // namespace mi
