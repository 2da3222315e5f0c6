// The running process: where its executable lies.
#pragma once

#include <ctime>
#include <string>

namespace mi {

// The folder that holds the running executable, without a trailing separator (except for a
// root folder).
std::string ExecutableFolder();

// The user's own folder for the installer's state (its journal and lock):
// $XDG_STATE_HOME/velquin, or ~/.local/state/velquin, on POSIX.
std::string StateFolder();

// The date and time now, as ISO 8601 with the offset from UTC: 2026-12-15T10:30:00+01:00.
std::string NowIso8601();
// The same for the moment `time`.
std::string LocalIso8601(std::time_t time);

// The offset from UTC in minutes of a local time, given it and the same moment in UTC.
int UtcOffsetMinutes(const struct tm& local, const struct tm& utc);
std::string FormatIso8601(const struct tm& local, int offset_minutes);

}  // namespace mi
