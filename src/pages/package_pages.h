// Mistakes of a package's own page numbering that the installation would otherwise pass over:
// two page files with one page number (only the first is ever found), and records whose first
// page is a page of another record's module (a package whose modules are each numbered from
// page 1).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "modulelist/module_list.h"
#include "pages/module_pages.h"
#include "platform/batch_file_system.h"

namespace mi {

// A page number that more than one page body, or more than one companion text file, of the
// package carries.
struct DoubledPage {
  int page = 0;
  bool companions = false;         // ".txt" companions rather than ".rtf" bodies
  std::vector<std::string> names;  // in listing order: the first is the one a search finds
};

// The page numbers from `first_page` to `first_page + count - 1` that more than one visible file
// of `package_content` carries as a body ("PPPP*.rtf") or as a companion ("PPPP*.txt"), by page
// number, bodies first. A search for a page finds only the first of them, so the others would
// be left out without a word. None where the folder does not exist.
Result<std::vector<DoubledPage>> DoubledPackagePages(BatchFileSystem& fs, const std::string& package_content,
                                                     int first_page, int count);

// For each record, the module number of the page body it names as its first page: of
// `package_bodies` (ListPageBodies of the package's Content), the first body of that page
// number, as the search for the page finds it. Nothing for a record whose first page the
// package does not hold.
std::vector<std::optional<int>> ModulesOfRecords(const std::vector<ModuleRecord>& records,
                                                 const std::vector<PageBody>& package_bodies);

// For each record, the first earlier record whose first page is a page of the same module and
// whose course is the same (letter case ignored): `modules` as ModulesOfRecords gives them. None
// for a record that is the first of its module in its course, or whose first page the package
// lacks.
std::vector<std::optional<size_t>> EarlierRecordsOfModules(const std::vector<ModuleRecord>& records,
                                                           const std::vector<std::optional<int>>& modules);

// A record whose first page is a page of the module that an earlier record for the same course
// (letter case ignored) installs: `modules` as ModulesOfRecords gives them.
struct RepeatedModule {
  size_t record = 0;   // the index of the record in the list
  size_t earlier = 0;  // the index of the earlier record of that module
  int module = 0;
};
// The first such record, in list order; nothing where each record of a course names a module of
// its own.
std::optional<RepeatedModule> FirstRepeatedModule(const std::vector<ModuleRecord>& records,
                                                  const std::vector<std::optional<int>>& modules);

}  // namespace mi
