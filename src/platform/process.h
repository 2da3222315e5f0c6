// The running process: where its executable lies, and where the user's state is kept.
#pragma once

#include <string>

namespace mi {

// The folder that holds the running executable, without a trailing separator (except for a
// root folder).
std::string ExecutableFolder();

// The folder the process was started in (its current folder); empty where it cannot be told.
std::string CurrentFolder();

// The user's own folder for the installer's state (its journal and lock):
// $XDG_STATE_HOME/velquin, or ~/.local/state/velquin, on POSIX.
std::string StateFolder();

}  // namespace mi
