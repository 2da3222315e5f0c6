// Whether this process may add files and folders to a folder, asked of the folder's security as
// the system would ask it at the first change, so that a check says what the installation meets.
#pragma once

#include <string>

#include "platform/status.h"

namespace mi {

// An error naming `shown` where the folder's access list, read against this process's token,
// does not let it add a file and a folder to `path`; also, under Wine, which keeps the Unix
// permissions rather than access lists, where the folder carries the read-only attribute (a
// folder no one but the system's administrator may write). Ok where the system cannot tell
// (a file system without security).
Status CheckMayAddTo(const std::string& path, const std::string& shown);

}  // namespace mi
