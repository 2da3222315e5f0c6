#include "pages/package_pages.h"

#include <algorithm>
#include <map>
#include <utility>

#include "pages/page_names.h"
#include "platform/names.h"

namespace mi {

Result<std::vector<DoubledPage>> DoubledPackagePages(BatchFileSystem& fs, const std::string& package_content,
                                                     int first_page, int count) {
  // Every file that a search for "PPPP*.rtf" or "PPPP*.txt" of a page in range would match, as
  // the renumbering's look at the folder keeps them: by page number, then bodies before companions.
  std::map<std::pair<int, bool>, std::vector<std::string>> by_page;
  Status visited = fs.VisitEntries(package_content, [&](const EntryView& entry) {
    if (entry.kind != EntryKind::kFile || entry.hidden) return;
    const PageName parsed = ParsePageName(entry.name);
    if (!parsed.IsPageFile() || *parsed.page < first_page || *parsed.page >= first_page + count) return;
    by_page[{*parsed.page, !parsed.body}].emplace_back(entry.name);
  });
  if (!visited.ok() && visited.error().kind != ErrorKind::kNotFound) return visited.error();
  std::vector<DoubledPage> doubled;
  for (auto& [key, names] : by_page) {
    if (names.size() < 2) continue;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return ListsBefore(a, b); });
    doubled.push_back({key.first, key.second, std::move(names)});
  }
  return doubled;
}

std::vector<std::optional<int>> ModulesOfRecords(const std::vector<ModuleRecord>& records,
                                                 const std::vector<PageBody>& package_bodies) {
  std::vector<std::optional<int>> modules;
  modules.reserve(records.size());
  for (const ModuleRecord& record : records) {
    // By page number, then in listing order: the first of the page is what the search finds.
    auto at = std::lower_bound(package_bodies.begin(), package_bodies.end(), record.NewFirstPage,
                               [](const PageBody& body, int page) { return body.page < page; });
    modules.push_back(at != package_bodies.end() && at->page == record.NewFirstPage ? std::optional<int>(at->module)
                                                                                     : std::nullopt);
  }
  return modules;
}

std::vector<std::optional<size_t>> EarlierRecordsOfModules(const std::vector<ModuleRecord>& records,
                                                           const std::vector<std::optional<int>>& modules) {
  // Each course and module once, with the first record of it: one look a record, however long
  // the list.
  std::map<std::pair<std::string, int>, size_t> first_of;
  std::vector<std::optional<size_t>> earlier(records.size());
  for (size_t i = 0; i < records.size() && i < modules.size(); ++i) {
    if (!modules[i]) continue;
    const auto [at, added] = first_of.emplace(std::make_pair(FoldedName(records[i].CourseName), *modules[i]), i);
    if (!added) earlier[i] = at->second;
  }
  return earlier;
}

std::optional<RepeatedModule> FirstRepeatedModule(const std::vector<ModuleRecord>& records,
                                                  const std::vector<std::optional<int>>& modules) {
  const std::vector<std::optional<size_t>> earlier = EarlierRecordsOfModules(records, modules);
  for (size_t i = 0; i < earlier.size(); ++i) {
    if (earlier[i]) return RepeatedModule{i, *earlier[i], *modules[i]};
  }
  return std::nullopt;
}

}  // namespace mi
