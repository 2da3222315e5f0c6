// The report of --check: what working a record out found, in lines for a package author.
#pragma once

#include <string>

#include "app/record_report.h"

namespace mi {

// One record of the check's report: the course, where the module goes, which pages move, what
// is copied, and TotalMods before and after.
std::string DescribeRecord(const RecordReport& report);

}  // namespace mi
