// A course's pages as modules: which pages a module holds, whether a package's module is the
// one a course holds already, and the course's modules in page order, for a listing.
#pragma once

#include <string>
#include <vector>

#include "platform/batch_file_system.h"

namespace mi {

// One page body of a folder: its page and module numbers and its name.
struct PageBody {
  int page = 0;
  int module = 0;
  std::string name;
};

// Every visible page body ("PPPPMMMM*.rtf") of `content`, by page number, then in listing
// order; none when the folder does not exist.
Result<std::vector<PageBody>> ListPageBodies(BatchFileSystem& fs, const std::string& content);

// The visible page bodies of module `module` in `content`, in page order: one look at the
// folder, which keeps only that module's.
Result<std::vector<PageBody>> PagesOfModule(BatchFileSystem& fs, const std::string& content, int module);

// Whether `pages` are numbered in a row, one body each.
bool InARow(const std::vector<PageBody>& pages);

// Whether the course's `pages` of a module, in `content`, are the package's `count` pages from
// `first_page` on, in `package_content`: as many, in the same order, each body and companion
// text file with the same content.
Result<bool> SameAsPackage(BatchFileSystem& fs, const std::string& content, const std::vector<PageBody>& pages,
                           const std::string& package_content, int first_page, int count);

// `count` page numbers from `first`: "10" or "10-12"; with the word, "page 10", "pages 10-12".
std::string PageSpan(int first, int count);
std::string PagesWord(int first, int count);

// A course's modules in page order, one line each ("  module 4: pages 10-12 (3 pages)"), with a
// line for each gap in the numbering and each page number held by more than one body.
std::string DescribeModules(const std::vector<PageBody>& bodies);

}  // namespace mi
