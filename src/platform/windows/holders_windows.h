// Which programs have a file open, as the Restart Manager tells it.
#pragma once

#include <string>

namespace mi {

// "Velquin Shell (process 4242), Notepad (process 77)": the programs other than this one that
// the system says have the file at `path` open; empty where it says none or cannot say (the
// Restart Manager is missing, or knows nothing of the holder, as an antivirus driver).
std::string ProgramsHolding(const std::string& path);

}  // namespace mi
