// Dates and times as the log, the history and the journal's run ids show them.
#pragma once

#include <ctime>
#include <string>

namespace mi {

// The date and time now, as ISO 8601 with the offset from UTC: 2026-12-15T10:30:00+01:00.
std::string NowIso8601();
// The same for the moment `time`.
std::string LocalIso8601(std::time_t time);

// The offset from UTC in minutes of a local time, given it and the same moment in UTC.
int UtcOffsetMinutes(const struct tm& local, const struct tm& utc);
std::string FormatIso8601(const struct tm& local, int offset_minutes);

}  // namespace mi
