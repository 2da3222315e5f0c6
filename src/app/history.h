// The user's history of installations: one line per run that changed something (or failed to
// put its changes back), in history.log in the installer's state folder.
#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"

namespace mi {

// Appends lines to history.log in the user's `state_folder` (made where missing), each ended
// with `line_end`.
std::function<Status(const std::string& line)> HistoryIn(FileSystem& fs, const std::string& state_folder,
                                                         const std::string& line_end);

}  // namespace mi
