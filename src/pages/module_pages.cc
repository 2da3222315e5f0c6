/*
 * Reads page and module numbers out of file names in a folder and builds a sorted list from them,
 * which the comparing and describing code then works on. Both listing functions share one folder
 * visit and differ just in the module test they pass. InARow, SameAsPackage and DescribeModules do
 * not sort for themselves: they rely on the page order the listing gives. No state is kept between
 * calls, so a list goes stale once the folder changes.
 */
#include "pages/module_pages.h"

#include <algorithm>

#include "pages/page_names.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {

namespace {

// The visible page bodies of `content` that `keep` keeps, by page number, then in listing order.
template <typename Keep>
Result<std::vector<PageBody>> Bodies(BatchFileSystem& fs, const std::string& content, const Keep& keep) {
  std::vector<PageBody> bodies;
  Status visited = fs.VisitEntries(content, [&](const EntryView& entry) {
    if (entry.kind != EntryKind::kFile || entry.hidden) return;
    const PageName parsed = ParsePageName(entry.name);
    // The tests for a value come before keep, which reads the module number straight out of its
    // optional.
    if (!parsed.body || !parsed.page || !parsed.module || !keep(*parsed.module)) return;
    bodies.push_back({*parsed.page, *parsed.module, std::string(entry.name)});
  });
  // A folder that does not exist leaves the list empty; another failure is returned, and what was
  // gathered until then is dropped.
  if (!visited.ok() && visited.error().kind != ErrorKind::kNotFound) return visited.error();
  std::sort(bodies.begin(), bodies.end(), [](const PageBody& a, const PageBody& b) {
    return a.page != b.page ? a.page < b.page : ListsBefore(a.name, b.name);
  });
  return bodies;
}

}  // namespace

Result<std::vector<PageBody>> ListPageBodies(BatchFileSystem& fs, const std::string& content) {
  return Bodies(fs, content, [](int) { return true; });
}

Result<std::vector<PageBody>> PagesOfModule(BatchFileSystem& fs, const std::string& content, int module) {
  return Bodies(fs, content, [module](int found) { return found == module; });
}

bool InARow(const std::vector<PageBody>& pages) {
  for (size_t i = 1; i < pages.size(); ++i) {
    // Measured from the first page, so a gap and a repeated number both fail: 10, 11, 11 fails at
    // the third, where 12 is due. An empty list or a single page passes.
    if (pages[i].page != pages[0].page + static_cast<int>(i)) return false;
  }
  return true;
}

Result<bool> SameAsPackage(BatchFileSystem& fs, const std::string& content, const std::vector<PageBody>& pages,
                           const std::string& package_content, int first_page, int count) {
  // The size test also keeps the index into pages below in range.
  if (static_cast<int>(pages.size()) != count || !InARow(pages)) return false;
  for (int i = 0; i < count; ++i) {
    // Paired by position, since the two may be numbered differently: with course pages 40-42 and
    // first_page 10, page 41 is held against 11.
    const int ours = pages[static_cast<size_t>(i)].page, theirs = first_page + i;
    for (const char* extension : {".rtf", ".txt"}) {
      // The search goes by page number alone, so the module number in a name plays no part in the
      // comparison.
      MI_ASSIGN_OR_RETURN(const std::string course_file,
                          FindFile(fs, content + "\\" + Get4DigitNum(ours) + "*" + extension));
      MI_ASSIGN_OR_RETURN(const std::string package_file,
                          FindFile(fs, package_content + "\\" + Get4DigitNum(theirs) + "*" + extension));
      // A file missing on either side, or on both, counts as a difference, not as an error.
      if (course_file.empty() || package_file.empty()) return false;
      MI_ASSIGN_OR_RETURN(const std::string a, fs.ReadFile(JoinPath(content, course_file)));
      MI_ASSIGN_OR_RETURN(const std::string b, fs.ReadFile(JoinPath(package_content, package_file)));
      if (a != b) return false;
    }
  }
  return true;
}

std::string PageSpan(int first, int count) {
  return count == 1 ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(first + count - 1);
}

std::string PagesWord(int first, int count) { return (count == 1 ? "page " : "pages ") + PageSpan(first, count); }

std::string DescribeModules(const std::vector<PageBody>& bodies) {
  std::string text;
  size_t i = 0;
  // Numbering starts at page 1 (or 0, where a course has a page 0).
  int expected = bodies.empty() ? 1 : std::min(1, bodies.front().page);
  while (i < bodies.size()) {
    const PageBody& start = bodies[i];
    if (start.page > expected) {
      text += "  (no " + PagesWord(expected, start.page - expected) + ": a gap in the numbering)\n";
    }
    // A run of one module's pages, each number once, in a row.
    size_t end = i + 1;
    // A repeated page number ends the run as well, which leaves the repeats to the loop below.
    while (end < bodies.size() && bodies[end].module == start.module && bodies[end].page == bodies[end - 1].page + 1) {
      ++end;
    }
    const int count = static_cast<int>(end - i);
    text += "  module " + std::to_string(start.module) + ": " + PagesWord(start.page, count) + " (" +
            std::to_string(count) + (count == 1 ? " page)\n" : " pages)\n");
    // Further bodies of the run's last page number: one number held more than once.
    const int last = bodies[end - 1].page;
    std::string names = bodies[end - 1].name;
    bool doubled = false;
    // Takes repeats from whatever module: with page 2 in modules 2 and 3, the second body is named
    // here and gets no module line for that page.
    while (end < bodies.size() && bodies[end].page == last) {
      names += ", " + bodies[end].name;
      doubled = true;
      ++end;
    }
    if (doubled) text += "  (page " + std::to_string(last) + " is held more than once: " + names + ")\n";
    // After a run ending at 2, expected is 3; a next body at page 5 then reports pages 3-4 as a
    // gap.
    expected = last + 1;
    i = end;
  }
  return text;
}

}  // namespace mi
