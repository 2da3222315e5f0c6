/*
 * Answers questions about single paths and turns wildcard paths into batches. A path is split into
 * folder and last name, and only that name is treated as a pattern. CopyFile gathers the matching
 * names itself and passes them to CopyFiles, while FindFile leaves the search to FindFirst.
 */
#include "platform/file_ops.h"

#include <algorithm>

#include "platform/names.h"

namespace mi {

Result<bool> FileExists(FileSystem& fs, const std::string& path) {
  MI_ASSIGN_OR_RETURN(const EntryKind kind, fs.Stat(path));
  return kind == EntryKind::kFile;
}

Result<bool> FolderExists(FileSystem& fs, const std::string& path) {
  MI_ASSIGN_OR_RETURN(const EntryKind kind, fs.Stat(path));
  return kind == EntryKind::kFolder;
}

Status CreateMissingFolders(FileSystem& fs, const std::string& path) {
  MI_ASSIGN_OR_RETURN(const EntryKind kind, fs.Stat(path));
  if (kind == EntryKind::kFolder) return Status::Ok();
  const SplitPath split = SplitLast(path);
  // Parents are made first, by recursion that ends at a folder that exists or a path without a
  // folder or name part.
  if (!split.folder.empty() && !split.name.empty()) MI_RETURN_IF_ERROR(CreateMissingFolders(fs, split.folder));
  Status created = fs.CreateFolder(path);
  // Another program (a second installer started at the same moment) may have made it since.
  if (!created.ok() && created.error().kind == ErrorKind::kAlreadyExists &&
      fs.Stat(path).value_or(EntryKind::kNone) == EntryKind::kFolder) {
    return Status::Ok();
  }
  return created;
}

namespace {

// The matching names of a folder's files, in listing order.
Result<std::vector<std::string>> Matches(BatchFileSystem& fs, const SplitPath& split) {
  auto names = fs.ListFiles(split.folder);
  if (!names.ok()) return names.error();
  std::vector<std::string> hits;
  for (auto& name : names.value()) {
    if (MatchesWildcard(split.name, name)) hits.push_back(std::move(name));
  }
  // ListFiles promises no order; sorting fixes the order in which the files are copied.
  if (!std::is_sorted(hits.begin(), hits.end(), ListsBefore)) std::sort(hits.begin(), hits.end(), ListsBefore);
  return hits;
}

}  // namespace

Result<std::string> FindFile(BatchFileSystem& fs, const std::string& pattern) {
  const SplitPath split = SplitLast(pattern);
  return fs.FindFirst(split.folder, split.name);
}

Status CopyFile(BatchFileSystem& fs, const std::string& source, const std::string& destination) {
  const SplitPath from = SplitLast(source);
  if (!HasWildcard(from.name)) {
    if (!destination.empty() && (destination.back() == '\\' || destination.back() == '/')) {
      return fs.CopyOneFile(source, destination + from.name);
    }
    return fs.CopyOneFile(source, destination);
  }
  auto hits = Matches(fs, from);
  if (!hits.ok()) return hits.error();
  // No match is an error here, whereas FindFile returns empty text; a caller that accepts an empty
  // folder has to check beforehand.
  if (hits.value().empty()) {
    return MakeError(ErrorKind::kNotFound, "copy the files", fs.DisplayPath(source), "no file matches");
  }
  // With a wildcard the destination is taken as a folder, even without a trailing separator.
  return fs.CopyFiles(from.folder, hits.value(), destination);
}

}  // namespace mi
