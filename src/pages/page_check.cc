#include "pages/page_check.h"

#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "pages/page_names.h"
#include "platform/names.h"

namespace mi {

Status CheckPageNumbers(FileSystem& fs, const std::string& content, const std::string& content_on_disk,
                        const SourceOfFile& source_of) {
  MI_ASSIGN_OR_RETURN(const auto names, fs.ListFiles(content));
  std::map<int, std::vector<std::string>> bodies;
  for (const auto& name : names) {
    if (name.size() < 4 || !EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".rtf")) continue;
    if (auto page = FourDigitField(name, 0)) bodies[*page].push_back(name);
  }
  for (const auto& [page, group] : bodies) {
    if (group.size() < 2) continue;
    // Bodies that shared their page number before may keep sharing it; any other pair is new.
    std::optional<int> shared;
    bool before = true;
    for (const auto& name : group) {
      const SplitPath source = SplitLast(source_of(JoinPath(content, name)));
      const auto number = FourDigitField(source.name, 0);
      if (source.folder != content_on_disk || !number || (shared && *shared != *number)) before = false;
      shared = number;
    }
    if (!before) {
      return MakeError(ErrorKind::kInvalidInput, "number the pages in", fs.DisplayPath(content),
                       group[0] + " and " + group[1] + " would both be page " + std::to_string(page));
    }
  }
  return Status::Ok();
}

Result<std::string> DescribeGap(FileSystem& fs, const std::string& content, int after) {
  MI_ASSIGN_OR_RETURN(const auto names, fs.ListFiles(content));
  std::set<int> pages;
  for (const auto& name : names) {
    if (name.size() < 4 || !EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".rtf")) continue;
    if (auto page = FourDigitField(name, 0); page && *page > after) pages.insert(*page);
  }
  int expected = after + 1;
  for (int page : pages) {
    if (page != expected) {
      return page - 1 == expected ? "page " + std::to_string(expected) + " is missing"
                                  : "pages " + std::to_string(expected) + " to " + std::to_string(page - 1) + " are missing";
    }
    ++expected;
  }
  return std::string();
}

}  // namespace mi
