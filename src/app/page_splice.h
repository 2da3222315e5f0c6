// The one change that installing, replacing and removing a module all make to a course's page
// sequence: after one page, some of the course's pages go, the pages after them move by the
// difference, and some of the package's pages come in. Worked out on the staged view, then
// checked: no two page bodies share a number that did not share it before.
#pragma once

#include <string>
#include <vector>

#include "app/transaction/staged_file_system.h"
#include "pages/module_pages.h"
#include "platform/user_interface.h"

namespace mi {

struct PageSplice {
  std::string course_folder;
  int after = 0;                  // the last page that stays where it is before the splice (0: none)
  std::vector<PageBody> removed;  // the course's pages that go, in a row from after + 1; none: an insertion
  // The package's pages that come in as pages after + 1 onwards: `incoming_count` pages from
  // its page `incoming_first`. None when `incoming_count` is 0.
  std::string package_folder;
  int incoming_first = 0, incoming_count = 0;
  // Each page removed is shown as it goes (a removal shows nothing else of its own).
  bool show_removed = false;
};

// The first course page after the pages that go, and how far the pages from there move: up when
// more pages come in than go, down when fewer do.
int SpliceMovedFrom(const PageSplice& splice);
int SpliceMovedBy(const PageSplice& splice);

struct SpliceDone {
  int moved = 0;   // course pages that moved
  int module = 0;  // the module number of the pages that came in; 0 where none did
};

// Makes the splice on the staged view, showing its steps on `ui`.
Result<SpliceDone> ApplySplice(StagedFileSystem& fs, UserInterface& ui, const PageSplice& splice);

}  // namespace mi
