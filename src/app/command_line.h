// The installer's options. Started with none, it installs its package; the options serve
// package authors (check a package) and administrators (unattended installs with a log). Each
// has two spellings, "--name" and "/name" (the slash form in any letter case).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/session.h"
#include "app/messages.h"
#include "platform/status.h"

namespace mi {

inline constexpr char kVersion[] = "1.0.0";

struct Options {
  Command command = Command::kInstall;  // what the run does: one command, installing when none is named
  bool check = false;    // a dry run: work the command out and report, changing nothing
  bool quiet = false;    // no window, no message box: nothing waits for a person
  bool replace = false;  // a module in its course already is replaced by the package's
  bool json = false;     // a report as one JSON document
  std::string remove_course;  // --remove's course and module; none: the package's modules
  int remove_module = 0;
  std::string list_course;  // --list's course; none: every course
  bool help = false;
  bool version = false;
  std::optional<std::string> log;  // the file the run's record is appended to
  std::optional<std::string> package;  // the package folder, as given, in place of the installer's own
  std::optional<int> wait_seconds;     // how long to wait for another installation's lock; none: not at all
};

// How long --wait waits when no number is given.
inline constexpr int kDefaultWaitSeconds = 300;

// The options in `args` (without the program's name); an error names what was not understood:
// an option it does not know, two commands at once, or a modifier that means nothing for the
// command (--replace with --list).
Result<Options> ParseCommandLine(const std::vector<std::string>& args);

// What a command line that was not understood still says about where its message goes: with
// --quiet anywhere on it, never to a window or a box; with a log file, to the log.
struct CommandLineHints {
  bool quiet = false;
  std::optional<std::string> log;
};
CommandLineHints HintsIn(const std::vector<std::string>& args);

// Gives the run what the options ask of it.
void ApplyOptions(const Options& options, Environment* env);

// How to use the installer, for --help and after a command line that was not understood: in the
// spelling of the person's system (msg::Speaking), or the one given.
std::string Usage();
std::string Usage(msg::Spelling spelling);
// What --version shows.
std::string VersionText();

// Who started the run, where, and how, for the log's first line.
struct RunIdentity {
  std::string user;     // the account the installer runs as
  std::string machine;  // the computer's name
  std::vector<std::string> args;  // the command line after the program's name
};

// The command line as it would be typed again: a word that is empty or holds a blank or a
// quotation mark is put in quotation marks (those in it doubled, as Windows reads them).
std::string CommandLineShown(const std::vector<std::string>& args);

// The log's first and last lines: what the run is, and how it ended (`stopped`: it was asked to
// stop, and ended with the stop's exit status).
std::string LogOpening(const std::string& time, const Options& options, const std::string& package_folder,
                       const RunIdentity& who = {});
std::string LogClosing(const std::string& time, const Options& options, int exit_status, bool stopped);

}  // namespace mi
