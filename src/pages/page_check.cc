/*
 * Tallies the page bodies of a folder in an array indexed by page number, and lists the folder
 * again for names only where a number is doubled. CheckPageNumbers refuses new doubles, asking
 * `source_of` where each body came from. DescribeNumbering refuses nothing and gathers faults as
 * text, from which CheckNoHiddenPages makes a refusal of a hidden page file.
 */
#include "pages/page_check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "pages/page_names.h"
#include "platform/names.h"

namespace mi {
namespace {

// The page number of a visible body ("PPPP*.rtf"); nothing for any other entry.
std::optional<int> BodyPage(const EntryView& entry) {
  if (entry.kind != EntryKind::kFile || entry.hidden) return std::nullopt;
  const PageName parsed = ParsePageName(entry.name);
  return parsed.body ? parsed.page : std::nullopt;
}

}  // namespace

Status CheckPageNumbers(BatchFileSystem& fs, const std::string& content, const std::string& content_on_disk,
                        const SourceOfFile& source_of) {
  // Bodies counted by page number; only a page with more than one has its names gathered, in a
  // second look at the folder.
  std::vector<uint16_t> count(kHighestPage + 1, 0);
  bool doubled = false;
  MI_RETURN_IF_ERROR(fs.VisitEntries(content, [&](const EntryView& entry) {
    // The flag rises when a count reaches exactly 2. A parsed page is four digits, 0 to 9999, so
    // it fits the array.
    if (auto page = BodyPage(entry)) doubled |= ++count[*page] == 2;
  }));
  if (!doubled) return Status::Ok();
  std::map<int, std::vector<std::string>> bodies;
  MI_RETURN_IF_ERROR(fs.VisitEntries(content, [&](const EntryView& entry) {
    if (auto page = BodyPage(entry); page && count[*page] > 1) bodies[*page].emplace_back(entry.name);
  }));
  for (const auto& [page, group] : bodies) {
    // The folder is read twice, so a number doubled at the first look may have fewer names at the
    // second; the message below needs two.
    if (group.size() < 2) continue;
    // Bodies that shared their page number before may keep sharing it; any other pair is new.
    std::optional<int> shared;
    bool before = true;
    for (const auto& name : group) {
      const SplitPath source = SplitLast(source_of(JoinPath(content, name)));
      const std::optional<int> number = ParsePageName(source.name).page;
      // Each body must come from this same folder, and its old number must match the previous
      // body's. Two bodies now on page 12 that were both page 9 pass; had one been page 10, the
      // pair is refused.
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

Error HiddenPage(BatchFileSystem& fs, const std::string& content, const std::string& name) {
  return Carrying(MakeError(ErrorKind::kInvalidInput, "number the pages in", fs.DisplayPath(content),
                            name + " is a hidden or system file, which the installer's searches pass by, so its "
                                   "page would be numbered wrongly"),
                  HiddenPageFile{});
}

}  // namespace

Result<NumberingFaults> DescribeNumbering(BatchFileSystem& fs, const std::string& content, int after) {
  NumberingFaults faults;
  // How many bodies each page after page `after` has; the names of a doubled one are gathered
  // when it is met, in a second look at the folder.
  std::vector<uint16_t> count(kHighestPage + 1, 0);
  Status visited = fs.VisitEntries(content, [&](const EntryView& entry) {
    if (entry.kind != EntryKind::kFile) return;
    const PageName parsed = ParsePageName(entry.name);
    if (!parsed.IsPageFile()) return;
    // A hidden page file is noted whatever its page number, even at or below `after`, and stays
    // out of the counts, so its page may also show as a gap.
    if (entry.hidden) {
      if (faults.hidden.empty()) faults.hidden = entry.name;
      return;
    }
    if (parsed.body && *parsed.page > after) ++count[*parsed.page];
  });
  if (!visited.ok()) {
    // A folder that does not exist has no faults here, while CheckPageNumbers returns that error.
    if (visited.error().kind == ErrorKind::kNotFound) return faults;
    return visited.error();
  }
  int expected = after + 1;
  for (int page = std::max(after + 1, 0); page <= kHighestPage; ++page) {
    if (count[page] == 0) continue;
    // A gap shows only at the next page that exists, so nothing is missing after the last one.
    // With `after` 4 and pages 5 and 8, page 8 meets `expected` 6 and gives "pages 6 to 7 are
    // missing".
    if (faults.gap.empty() && page != expected) {
      faults.gap = page - 1 == expected ? "page " + std::to_string(expected) + " is missing"
                                        : "pages " + std::to_string(expected) + " to " + std::to_string(page - 1) +
                                              " are missing";
    }
    if (faults.doubles.empty() && count[page] > 1) {
      std::vector<std::string> group;
      MI_RETURN_IF_ERROR(fs.VisitEntries(content, [&](const EntryView& entry) {
        if (BodyPage(entry) == page) group.emplace_back(entry.name);
      }));
      std::sort(group.begin(), group.end(), ListsBefore);
      faults.doubles = group[0] + " and " + group[1] + " are both page " + std::to_string(page);
    }
    expected = page + 1;
  }
  return faults;
}

Status CheckNoHiddenPages(BatchFileSystem& fs, const std::string& content, const NumberingFaults& faults) {
  return faults.hidden.empty() ? Status::Ok() : Status(HiddenPage(fs, content, faults.hidden));
}

Status CheckNoHiddenPages(BatchFileSystem& fs, const std::string& content) {
  // No page number lies above kHighestPage, so no body is counted and only a hidden file can be
  // found.
  MI_ASSIGN_OR_RETURN(const NumberingFaults faults, DescribeNumbering(fs, content, kHighestPage));
  return CheckNoHiddenPages(fs, content, faults);
}

}  // namespace mi
