// Putting back a stopped run (--recover), and installing nothing. The session has put back
// whatever there was by the time the command runs; the dry run says what there is to put back.
#include "app/commands.h"

#include "app/messages.h"
#include "app/session.h"
#include "app/transaction/transaction.h"
#include "platform/names.h"

namespace mi {

ExitStatus RunRecover(Session& session) {
  if (session.dry_run()) {
    const Environment& env = session.env();
    auto pending = session.NewTransaction()->Pending(session.shell_folder());
    if (!pending.ok()) return session.Fail(pending.error());
    session.Report(pending.value() ? msg::ListWhileStopped(env.fs, *pending.value()) + "\n"
                                   : std::string(msg::kNothingToRecover) + "\n");
    return kExitOk;
  }
  if (!session.recovered()) {
    session.ui().ShowMessage(msg::kNothingToRecover);
  } else {
    session.ui().ShowMessage(msg::Recovered(session.fs(), *session.recovered()));
  }
  return kExitOk;
}

}  // namespace mi
