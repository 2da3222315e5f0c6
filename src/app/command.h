// The installer's commands: what one run does. The command line names one (installing, when it
// names none), with the modifiers that mean something for it; the table of commands says what
// each is, and each is carried out by a short file of its own (install_command.cc, ...), as
// ninja's tools are.
#pragma once

#include <string>

namespace mi {

class Session;
enum ExitStatus : int;

enum class Command {
  kInstall,  // the package's modules into their courses (no option)
  kRemove,   // --remove COURSE MODULE, or the package's modules where no course is named
  kList,     // --list [COURSE]
  kRecover,  // --recover
  kStatus,   // --status
};

// What may be said beside a command; --quiet, --log and --norestart go with every one.
enum Modifier : unsigned {
  kModCheck = 1u << 0,    // --check: a dry run of a command that changes something
  kModReplace = 1u << 1,  // --replace
  kModJson = 1u << 2,     // --json: one JSON document in place of the report
  kModWait = 1u << 3,     // --wait: wait for a lock another installation holds
  kModPackage = 1u << 4,  // --package DIR
};

struct CommandInfo {
  Command command;
  const char* option;  // the option that names it, without its hyphens; "" for installing
  // It changes courses: a stop is caught and put back, --check is its dry run, and it takes the
  // locks an installation takes.
  bool changes;
  // It reads the package (a listing reads none, whatever package it is given).
  bool reads_package;
  unsigned modifiers;          // the modifiers that mean something for it
  unsigned modifiers_checked;  // those that mean something for its dry run (--check)
  // The log's first line: what the run is ("installing the package in"), and as a dry run.
  const char* doing;
  const char* doing_checked;
  // The log's last line, when the run ends with exit status 0, and as a dry run.
  const char* done;
  const char* done_checked;
  // The log's last line, when the run fails (exit status 1), and as a dry run.
  const char* failed;
  const char* failed_checked;
  // Carries the command out, once the session has taken its locks and found the courses.
  ExitStatus (*run)(Session& session);
};

// The table's entry of `command`.
const CommandInfo& InfoOf(Command command);
// The command that option `name` (without hyphens, in small letters) names; null for any other.
const CommandInfo* CommandNamed(const std::string& name);

// Whether the run only reports (a dry run, a listing, the status): it changes nothing, not even a
// lock file, and ends at once when stopped.
bool OnlyReports(Command command, bool check);

}  // namespace mi
