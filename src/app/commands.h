// The commands of the table in command.h, each carried out in a file of its own once the session
// has taken its locks, found the shell's folder and put back a stopped run.
#pragma once

#include "app/exit_status.h"

namespace mi {

class Session;

ExitStatus RunInstall(Session& session);  // install_command.cc, and its dry run
ExitStatus RunRemove(Session& session);   // remove_command.cc
ExitStatus RunList(Session& session);     // list_command.cc
ExitStatus RunRecover(Session& session);  // recover_command.cc
ExitStatus RunStatus(Session& session);   // status_command.cc

}  // namespace mi
