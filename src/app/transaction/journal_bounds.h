// What a files' journal found beside the courses may name. That folder can be written by
// everyone who shares the courses, so a journal there is only followed when everything it would
// change lies inside a course of that folder, and every copy it keeps lies inside its own
// folder: putting a run back then does no more than its writer could have done by hand.
#pragma once

#include <optional>
#include <string>

#include "app/transaction/journal.h"

namespace mi {

// Why the journal kept in `files_folder` may not be followed, naming the first path that leaves
// its bounds; none where every path it names lies where it may. A course is a folder directly
// in `courses_folder` whose name does not begin with a dot (the installer's own entries).
std::optional<std::string> JournalOutOfBounds(const Journal& journal, const std::string& courses_folder,
                                              const std::string& files_folder);

}  // namespace mi
