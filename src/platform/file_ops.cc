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

namespace {

// The matching names of a folder's files, in listing order.
Result<std::vector<std::string>> Matches(FileSystem& fs, const SplitPath& split) {
  auto names = fs.ListFiles(split.folder);
  if (!names.ok()) return names.error();
  std::vector<std::string> hits;
  for (auto& name : names.value()) {
    if (MatchesWildcard(split.name, name)) hits.push_back(std::move(name));
  }
  std::sort(hits.begin(), hits.end(), ListsBefore);
  return hits;
}

}  // namespace

std::string PartialCopyPath(const std::string& destination) {
  const SplitPath split = SplitLast(destination);
  return JoinPath(split.folder, "." + split.name + ".mi-partial");
}

Result<std::string> FindFile(FileSystem& fs, const std::string& pattern) {
  const SplitPath split = SplitLast(pattern);
  return fs.FindFirst(split.folder, split.name);
}

Result<std::vector<std::string>> FileSystem::ListFiles(const std::string& folder) {
  MI_ASSIGN_OR_RETURN(const auto entries, ListEntries(folder));
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    if (entry.kind == EntryKind::kFile && !entry.hidden) names.push_back(entry.name);
  }
  return names;
}

Result<std::string> FileSystem::FindFirst(const std::string& folder, const std::string& pattern) {
  auto names = ListFiles(folder);
  if (!names.ok()) {
    if (names.error().kind == ErrorKind::kNotFound) return std::string();
    return names.error();
  }
  const std::string* first = nullptr;
  for (const auto& name : names.value()) {
    if (MatchesWildcard(pattern, name) && (first == nullptr || ListsBefore(name, *first))) first = &name;
  }
  return first ? *first : std::string();
}

Status CopyFile(FileSystem& fs, const std::string& source, const std::string& destination) {
  const SplitPath from = SplitLast(source);
  if (!HasWildcard(from.name)) {
    if (!destination.empty() && (destination.back() == '\\' || destination.back() == '/')) {
      return fs.CopyOneFile(source, destination + from.name);
    }
    return fs.CopyOneFile(source, destination);
  }
  auto hits = Matches(fs, from);
  if (!hits.ok()) return hits.error();
  if (hits.value().empty()) {
    return MakeError(ErrorKind::kNotFound, "copy the files", fs.DisplayPath(source), "no file matches");
  }
  for (const auto& name : hits.value()) {
    MI_RETURN_IF_ERROR(fs.CopyOneFile(JoinPath(from.folder, name), JoinPath(destination, name)));
  }
  return Status::Ok();
}

}  // namespace mi
