// Creating the user's own folders (for the registry file, the lock and the journal) on POSIX.
#pragma once

#include <string>

namespace mi {

// Creates `folder` and whatever is missing above it, readable by the user alone; 0 or the
// errno value of the step that failed.
int MakeUserFolders(const std::string& folder);

}  // namespace mi
