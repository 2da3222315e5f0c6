// Dates and times as the installer writes them, the same on every platform.
#include <cstdio>

#include "platform/clock.h"

namespace mi {

int UtcOffsetMinutes(const struct tm& local, const struct tm& utc) {
  int minutes = (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
  // Across New Year tm_yday falls back to 0, so the order of the years gives the day's difference.
  if (local.tm_year != utc.tm_year) return minutes + (local.tm_year > utc.tm_year ? 1440 : -1440);
  // Local 00:30 against 23:30 UTC the day before: -23 * 60 + 1440 = 60.
  return minutes + (local.tm_yday - utc.tm_yday) * 1440;
}

std::string FormatIso8601(const struct tm& local, int offset_minutes) {
  char text[64];
  // The sign is printed separately: -210 gives 210 / 60 and 210 % 60, hence -03:30.
  const int magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset_minutes < 0 ? '-' : '+',
                magnitude / 60, magnitude % 60);
  return text;
}

}  // namespace mi
