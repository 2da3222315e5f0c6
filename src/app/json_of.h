// The JSON document's records and courses, from what the commands found: a check's record
// reports, the status's record states, a listing's page bodies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/json_report.h"
#include "app/record_report.h"
#include "pages/module_pages.h"

namespace mi {

// A record as a check worked it out: what an installation would find and leave.
JsonRecord JsonOfReport(const RecordReport& report);
// A record as the status finds it for this user; `total_after`: the TotalMods an installation
// would leave.
JsonRecord JsonOfState(const RecordState& state, const std::optional<std::string>& total_after);
// A record that is refused, or whose state could not be found, and why.
JsonRecord JsonOfRefusal(int line, const std::string& course, const std::string& reason);
// A course as --list shows it: its modules in page order, the gaps in its numbering and the
// page numbers held more than once, from its page bodies in page order.
JsonCourse JsonOfCourse(const std::string& name, const std::string& folder_shown,
                        const std::optional<std::string>& total_mods, bool stopped_run,
                        const std::vector<PageBody>& bodies);

}  // namespace mi
