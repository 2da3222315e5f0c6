#include "modulelist/package_files.h"

#include <string_view>

#include "platform/names.h"

namespace mi {
namespace {

// "info.txt" and then ".txt" once or more, letter case ignored.
bool IsDoubledExtension(std::string_view name) {
  constexpr std::string_view kList = "INFO.TXT", kExtension = ".TXT";
  const std::string folded = FoldedName(name);
  std::string_view rest = folded;
  if (rest.substr(0, kList.size()) != kList) return false;
  rest.remove_prefix(kList.size());
  if (rest.empty()) return false;
  while (!rest.empty()) {
    if (rest.substr(0, kExtension.size()) != kExtension) return false;
    rest.remove_prefix(kExtension.size());
  }
  return true;
}

}  // namespace

std::optional<std::string> MisnamedModuleList(FileSystem& fs, const std::string& package_folder) {
  auto entries = fs.ListEntries(package_folder);
  if (!entries.ok()) return std::nullopt;
  std::optional<std::string> misnamed;
  for (const DirEntry& entry : entries.value()) {
    if (entry.kind != EntryKind::kFile || entry.hidden || entry.special) continue;
    if (EqualsNoCase(entry.name, "info.txt")) return std::nullopt;
    // Of two, the one a listing shows first, so that the same one is named each time.
    if (IsDoubledExtension(entry.name) && (!misnamed || ListsBefore(entry.name, *misnamed))) misnamed = entry.name;
  }
  return misnamed;
}

}  // namespace mi
