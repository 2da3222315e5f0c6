// The running process: where its executable lies.
#pragma once

#include <string>

namespace mi {

// The folder that holds the running executable, without a trailing separator (except for a
// root folder).
std::string ExecutableFolder();

}  // namespace mi
