// The default methods of FileSystem, built on its primitives.
#include "platform/file_system.h"

#include <algorithm>

#include "platform/names.h"

namespace mi {

std::string PartialCopyPath(const std::string& destination) {
  const SplitPath split = SplitLast(destination);
  return JoinPath(split.folder, "." + split.name + ".mi-partial");
}

Error NotAnOrdinaryFile(const std::string& shown) {
  return MakeError(ErrorKind::kInvalidInput, "read the file", shown, "it is not an ordinary file");
}

Error TooLarge(const std::string& shown, uint64_t max_size) {
  const std::string limit = max_size >= (1u << 20) && max_size % (1u << 20) == 0
                                ? std::to_string(max_size >> 20) + " MB"
                                : std::to_string(max_size) + " bytes";
  return MakeError(ErrorKind::kTooLarge, "read the file", shown, "it is larger than " + limit);
}

Result<std::vector<std::string>> FileSystem::ListFiles(const std::string& folder) {
  MI_ASSIGN_OR_RETURN(const auto entries, ListEntries(folder));
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    if (entry.kind == EntryKind::kFile && !entry.hidden) names.push_back(entry.name);
  }
  return names;
}

Status FileSystem::VisitEntries(const std::string& folder, const std::function<void(const EntryView&)>& visit) {
  MI_ASSIGN_OR_RETURN(const auto entries, ListEntries(folder));
  for (const auto& entry : entries) visit(EntryView{entry.name, entry.kind, entry.hidden});
  return Status::Ok();
}

Status FileSystem::CopyFiles(const std::string& from_folder, const std::vector<std::string>& names,
                             const std::string& to_folder) {
  for (const auto& name : names) MI_RETURN_IF_ERROR(CopyOneFile(JoinPath(from_folder, name), JoinPath(to_folder, name)));
  return Status::Ok();
}

Status FileSystem::MoveFiles(const std::string& from_folder, const std::string& to_folder,
                             const std::vector<std::pair<std::string, std::string>>& moves) {
  for (const auto& [from, to] : moves) {
    MI_RETURN_IF_ERROR(CopyOneFile(JoinPath(from_folder, from), JoinPath(to_folder, to)));
    MI_RETURN_IF_ERROR(DeleteFile(JoinPath(from_folder, from)));
  }
  return Status::Ok();
}

Status FileSystem::RenameThrough(const std::string& folder, const std::string& via,
                                 const std::vector<std::pair<std::string, std::string>>& moves) {
  MI_RETURN_IF_ERROR(MoveFiles(folder, via, moves));
  std::vector<std::pair<std::string, std::string>> back;
  back.reserve(moves.size());
  for (const auto& move : moves) back.emplace_back(move.second, move.second);
  auto listed_before = [](const auto& x, const auto& y) { return ListsBefore(x.first, y.first); };
  if (!std::is_sorted(back.begin(), back.end(), listed_before)) std::sort(back.begin(), back.end(), listed_before);
  MI_RETURN_IF_ERROR(MoveFiles(via, folder, back));
  return DeleteFolder(via);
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

}  // namespace mi
