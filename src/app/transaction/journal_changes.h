// Whether the changes a journal lists are seen in the courses: a journal cut short before its
// last line was never completely written, so nothing was changed after it was begun, unless
// what it lists was changed all the same (it was damaged after its run began).
#pragma once

#include <optional>
#include <string>

#include "app/transaction/journal.h"
#include "platform/file_system.h"

namespace mi {

// A change `journal` lists that is seen on disk, as a person reads it: a folder it creates that
// is there, a rename whose file has gone from its old name to its new one, a copy whose name
// holds a file other than the one there before. None when none is seen. Looks only.
std::optional<std::string> ChangeSeen(FileSystem& fs, const Journal& journal);

}  // namespace mi
