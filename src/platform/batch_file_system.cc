/*
 * Carries each batch out as a loop over single-file primitives. The name lookups list a folder and
 * keep its ordinary, visible files; copies and moves run in the order given and end at the first
 * error, with no step here that undoes the files already handled. RenameThroughMoves goes through
 * the virtual MoveFiles, so a file system with a faster one uses it for both passes.
 */
#include "platform/batch_file_system.h"

#include <algorithm>

#include "platform/names.h"

namespace mi {

Result<std::vector<std::string>> ListFilesOneByOne(FileSystem& fs, const std::string& folder) {
  MI_ASSIGN_OR_RETURN(const auto entries, fs.ListEntries(folder));
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    if (entry.kind == EntryKind::kFile && !entry.hidden) names.push_back(entry.name);
  }
  return names;
}

Status FileByFile::VisitEntries(const std::string& folder, const std::function<void(const EntryView&)>& visit) {
  MI_ASSIGN_OR_RETURN(const auto entries, ListEntries(folder));
  for (const auto& entry : entries) visit(EntryView{entry.name, entry.kind, entry.hidden});
  return Status::Ok();
}

Result<std::string> FindFirstOneByOne(FileSystem& fs, const std::string& folder, const std::string& pattern) {
  auto names = ListFilesOneByOne(fs, folder);
  if (!names.ok()) {
    if (names.error().kind == ErrorKind::kNotFound) return std::string();
    return names.error();
  }
  const std::string* first = nullptr;
  for (const auto& name : names.value()) {
    // Keeps the earliest match in a single pass, so the names need no sorting; `first` points into
    // `names`, which stays unchanged meanwhile.
    if (MatchesWildcard(pattern, name) && (first == nullptr || ListsBefore(name, *first))) first = &name;
  }
  return first ? *first : std::string();
}

Status CopyFilesOneByOne(FileSystem& fs, const std::string& from_folder, const std::vector<std::string>& names,
                         const std::string& to_folder) {
  for (const auto& name : names) {
    MI_RETURN_IF_ERROR(fs.CopyOneFile(JoinPath(from_folder, name), JoinPath(to_folder, name)));
  }
  return Status::Ok();
}

Status MoveFilesOneByOne(FileSystem& fs, const std::string& from_folder, const std::string& to_folder,
                         const Moves& moves) {
  for (const auto& [from, to] : moves) {
    MI_RETURN_IF_ERROR(fs.CopyOneFile(JoinPath(from_folder, from), JoinPath(to_folder, to)));
    // Deleted only once its copy has succeeded, so a failed copy leaves the original.
    MI_RETURN_IF_ERROR(fs.DeleteFile(JoinPath(from_folder, from)));
  }
  return Status::Ok();
}

Status RenameThroughMoves(BatchFileSystem& fs, const std::string& folder, const std::string& via, const Moves& moves) {
  // All files leave before any returns: with pages 5 and 6 moving up by one, 00050004.rtf renamed
  // in place would meet the old 00060004.rtf.
  MI_RETURN_IF_ERROR(fs.MoveFiles(folder, via, moves));
  Moves back;
  back.reserve(moves.size());
  // In `via` the files already bear their new names, so the way back keeps them.
  for (const auto& move : moves) back.emplace_back(move.second, move.second);
  auto listed_before = [](const auto& x, const auto& y) { return ListsBefore(x.first, y.first); };
  if (!std::is_sorted(back.begin(), back.end(), listed_before)) std::sort(back.begin(), back.end(), listed_before);
  MI_RETURN_IF_ERROR(fs.MoveFiles(via, folder, back));
  return fs.DeleteFolder(via);
}

}  // namespace mi
