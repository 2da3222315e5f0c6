// Whether each record of the package is installed, for this user (--status): what a deployment
// tool asks before it runs a package, and a logon script before it starts one. Changes nothing,
// and takes no lock: an installation under way never waits on it.
#include "app/commands.h"

#include <string>

#include "app/form1.h"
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
    if (!state.ok()) {
      session.Report(msg::RecordStateUnknown(form.record().FirstLine, form.record().CourseName, state.error()));
      continue;
    }
    if (state.value().kind == RecordState::kInstalled) ++installed;
    session.Report(msg::DescribeRecordState(state.value()));
  }
  form.CloseInfoFile();
  session.Report(msg::StatusVerdict(installed, records));
  return installed == records ? kExitOk : kExitFailed;
}

}  // namespace mi
