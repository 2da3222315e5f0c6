#include "app/command.h"

#include "app/commands.h"

namespace mi {

namespace {

// Every command is told which package it is about (a listing names none, and reads none).
constexpr unsigned kAlways = kModPackage;

// The commands, as ninja's tools: what names each, what it may be told, how its log lines read,
// and what carries it out.
const CommandInfo kCommands[] = {
    {Command::kInstall, "", true, true, kAlways | kModCheck | kModReplace | kModWait,
     kAlways | kModReplace | kModWait | kModJson, " installing the package in ", " checking the package in ",
     "installed", "the package can be installed", "nothing was installed", "the package would be refused", RunInstall},
    {Command::kRemove, "remove", true, true, kAlways | kModCheck | kModWait, kAlways | kModWait,
     " removing a module, started from ", " checking a removal, started from ", "removed",
     "the module can be removed", "nothing was removed", "nothing would be removed", RunRemove},
    {Command::kList, "list", false, false, kAlways | kModWait | kModJson, 0, " listing the courses, started from ",
     " listing the courses, started from ", "listed", "listed", "not listed", "not listed", RunList},
    {Command::kRecover, "recover", true, true, kAlways | kModCheck | kModWait, kAlways | kModWait,
     " putting back a stopped installation, started from ", " checking for a stopped installation, started from ",
     "nothing is left to put back", "nothing is left to put back", "not put back", "not put back", RunRecover},
    {Command::kStatus, "status", false, true, kAlways | kModJson, 0, " reporting the status of the package in ",
     " reporting the status of the package in ", "every record is installed", "every record is installed",
     "not every record is installed", "not every record is installed", RunStatus},
};

}  // namespace

const CommandInfo& InfoOf(Command command) {
  for (const CommandInfo& info : kCommands) {
    if (info.command == command) return info;
  }
  return kCommands[0];
}

const CommandInfo* CommandNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  for (const CommandInfo& info : kCommands) {
    if (name == info.option) return &info;
  }
  return nullptr;
}

bool OnlyReports(Command command, bool check) { return check || !InfoOf(command).changes; }

}  // namespace mi
