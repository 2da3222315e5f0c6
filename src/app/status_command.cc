// Whether each record of the package is installed, for this user (--status): what a deployment
// tool asks before it runs a package, and a logon script before it starts one. Changes nothing,
// and takes no lock: an installation under way never waits on it.
#include "app/commands.h"

#include <string>

#include "app/form1.h"
#include "app/json_of.h"
#include "course/course_folder.h"
#include "app/messages.h"
#include "app/session.h"

namespace mi {

ExitStatus RunStatus(Session& session) {
  if (session.shell_folder().empty()) {
    session.Report(std::string(msg::kNoShell) + "\n");
    return kExitNoShell;
  }
  Form1 form(session);
  auto opened = form.OpenInfoFile();
  if (!opened.ok()) return session.Fail(opened.error());
  if (!opened.value()) return session.Fail(msg::NoModuleListToCheck(session.PackageShown(), session.PackageStartedFrom()));
  size_t installed = 0, records = 0;
  while (form.NewModuleExist()) {
    ++records;
    auto state = form.StateOfRecord();
    JsonDocument* json = session.json();
    if (!state.ok()) {
      session.Report(msg::RecordStateUnknown(form.record().FirstLine, form.record().CourseName, state.error()));
      if (json) json->records.push_back(JsonOfRefusal(form.record().FirstLine, form.record().CourseName, msg::InWords(state.error()).Message()));
      continue;
    }
    const RecordState& found = state.value();
    if (found.kind == RecordState::kInstalled) ++installed;
    session.Report(msg::DescribeRecordState(found));
    if (json) {
      // The TotalMods an installation would leave: the record's where the module would go in,
      // this user's own (or the record's, where higher) where the course holds it as it is.
      std::optional<std::string> after = found.total_now;
      if (found.kind == RecordState::kNotInstalled) after = found.total_wanted;
      if (found.kind == RecordState::kNotRegistered) after = TotalModsForInstalledModule(found.total_now, found.total_wanted);
      json->records.push_back(JsonOfState(found, after));
    }
  }
  form.CloseInfoFile();
  session.Report(msg::StatusVerdict(installed, records));
  return installed == records ? kExitOk : kExitFailed;
}

}  // namespace mi
