#include "pages/page_check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "pages/page_names.h"
#include "platform/names.h"

namespace mi {

Status CheckPageNumbers(FileSystem& fs, const std::string& content, const std::string& content_on_disk,
                        const SourceOfFile& source_of) {
  MI_ASSIGN_OR_RETURN(const auto names, fs.ListFiles(content));
  // Bodies counted by page number; only a page with more than one has its names gathered.
  std::vector<uint16_t> count(kHighestPage + 1, 0);
  for (const auto& name : names) {
    if (!EndsWithExtension(name, ".rtf")) continue;
    if (auto page = FourDigitField(name, 0)) ++count[*page];
  }
  std::map<int, std::vector<std::string>> bodies;
  for (const auto& name : names) {
    if (!EndsWithExtension(name, ".rtf")) continue;
    if (auto page = FourDigitField(name, 0); page && count[*page] > 1) bodies[*page].push_back(name);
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


namespace {

Error HiddenPage(FileSystem& fs, const std::string& content, const std::string& name) {
  return MakeError(ErrorKind::kInvalidInput, "number the pages in", fs.DisplayPath(content),
                   name + " is a hidden or system file, which the installer's searches pass by, so its page would be "
                          "numbered wrongly. Clear its hidden and system attributes (or remove it) and start the "
                          "installation again");
}

}  // namespace

Result<NumberingFaults> DescribeNumbering(FileSystem& fs, const std::string& content, int after) {
  NumberingFaults faults;
  auto entries = fs.ListEntries(content);
  if (!entries.ok()) {
    if (entries.error().kind == ErrorKind::kNotFound) return faults;
    return entries.error();
  }
  // How many bodies each page after page `after` has; the names of a doubled one are gathered
  // when it is met.
  std::vector<uint16_t> count(kHighestPage + 1, 0);
  for (const auto& entry : entries.value()) {
    if (entry.kind != EntryKind::kFile) continue;
    const std::string& name = entry.name;
    const bool body = EndsWithExtension(name, ".rtf");
    const std::optional<int> page = FourDigitField(name, 0);
    if (!page || (!body && !EndsWithExtension(name, ".txt"))) continue;
    if (entry.hidden) {
      if (faults.hidden.empty()) faults.hidden = name;
      continue;
    }
    if (body && *page > after) ++count[*page];
  }
  int expected = after + 1;
  for (int page = std::max(after + 1, 0); page <= kHighestPage; ++page) {
    if (count[page] == 0) continue;
    if (faults.gap.empty() && page != expected) {
      faults.gap = page - 1 == expected ? "page " + std::to_string(expected) + " is missing"
                                        : "pages " + std::to_string(expected) + " to " + std::to_string(page - 1) +
                                              " are missing";
    }
    if (faults.doubles.empty() && count[page] > 1) {
      std::vector<const std::string*> group;
      for (const auto& entry : entries.value()) {
        if (entry.kind == EntryKind::kFile && !entry.hidden && EndsWithExtension(entry.name, ".rtf") &&
            FourDigitField(entry.name, 0) == page) {
          group.push_back(&entry.name);
        }
      }
      std::sort(group.begin(), group.end(), [](const std::string* a, const std::string* b) { return ListsBefore(*a, *b); });
      faults.doubles = *group[0] + " and " + *group[1] + " are both page " + std::to_string(page);
    }
    expected = page + 1;
  }
  return faults;
}

Status CheckNoHiddenPages(FileSystem& fs, const std::string& content, const NumberingFaults& faults) {
  return faults.hidden.empty() ? Status::Ok() : Status(HiddenPage(fs, content, faults.hidden));
}

Status CheckNoHiddenPages(FileSystem& fs, const std::string& content) {
  MI_ASSIGN_OR_RETURN(const NumberingFaults faults, DescribeNumbering(fs, content, kHighestPage));
  return CheckNoHiddenPages(fs, content, faults);
}

}  // namespace mi
