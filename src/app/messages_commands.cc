// The words of the commands that take a package's modules out, and of the command line's table.
#include "app/messages.h"

#include <string>
#include <vector>

namespace mi::msg {

// Without info.txt the package's modules are unknown, so the message offers the two ways to name
// them: course and module directly, or another package folder.
Error NoModuleListToRemove(const std::string& package_shown) {
  return MakeMessage(ErrorKind::kNotFound, "there is no module list, info.txt, in the package folder \"" + package_shown +
                                               "\", so the installer cannot tell which modules are the package's: give "
                                               "the course and the module (" + Option("remove") + " COURSE MODULE), or "
                                               "the package's folder (" + Option("package") + " DIR).");
}

// Refuses to take out pages that do not match the package's, since they may be someone's changed
// work. The message gives the explicit form with course and module, which removes the module
// whatever its pages are.
Error ModuleNotThePackages(const std::string& course, int module) {
  return MakeMessage(ErrorKind::kInvalidInput,
                     "the course \"" + course + "\" holds module " + std::to_string(module) +
                         ", but its pages are not the package's (another version of the module, or one changed "
                         "since), so it is not taken out as the package's. " + Option("list") + " " + course +
                         " shows its pages; " + Option("remove") + " \"" + course + "\" " + std::to_string(module) +
                         " takes it out whatever its pages are.");
}

// The cause's kind is passed on, so code that acts on the kind sees the same one as before the
// record's line and course were put in front.
Error RecordNotRemoved(int line, const std::string& course, const Error& why) {
  return MakeMessage(why.kind, "the record on line " + std::to_string(line) + " of the module list (course \"" + course +
                                   "\") cannot be taken out: " + InWords(why).Message());
}

// Only 1 gets the singular; an empty module list has words of its own in NothingToRemove.
std::string PackageCanBeRemoved(size_t modules) {
  return modules == 1 ? "The package's module can be removed.\n"
                      : "The package's " + std::to_string(modules) + " modules can be removed.\n";
}

std::string NothingToRemove(const std::string& package_shown) {
  return "The module list of the package in \"" + package_shown + "\" lists no modules: nothing was removed.";
}

// Expects at least one line number. The count refused is the length of the list, so a line given
// twice would be counted and named twice.
Error RecordsRefused(const std::vector<int>& lines, size_t records) {
  std::string named;
  for (size_t i = 0; i < lines.size(); ++i) {
    named += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
  }
  return MakeMessage(ErrorKind::kInvalidInput,
                     "The package would be refused: " + std::to_string(lines.size()) + " of its " +
                         std::to_string(records) + " records cannot be installed, those on lines " + named +
                         " of the module list; each is named above with what to mend.");
}

namespace {

// Opens the sentence for an option's complaint; callers add the rest, starting with a space.
std::string OptionAs(const std::string& arg) { return "The option \"" + arg + "\""; }
// An empty command stands for a plain installation, which has no command word to quote.
std::string CommandAs(const std::string& command) {
  return command.empty() ? "when installing" : "with \"" + command + "\"";
}

}  // namespace

// Takes a whole sentence with its full stop, as the functions below return, and sets the usage
// text apart from it with an empty line. The usage is added as it is, with no line break after it.
std::string CommandLineNotUnderstood(const std::string& what, const std::string& usage) {
  return what + " Nothing was installed.\n\n" + usage;
}
// Does not use OptionAs, which would call the argument an option when the point is that it is not
// one.
std::string NotAnOption(const std::string& arg) { return "The command line holds \"" + arg + "\", which is not an option."; }
std::string TakesNoValue(const std::string& arg) { return OptionAs(arg) + " takes no value."; }
std::string TwoCommands(const std::string& first, const std::string& second) {
  return "The command line names two commands, \"" + first + "\" and \"" + second +
         "\": the installer carries out one at a time.";
}
// The option stands with both values or with none; this is for a course given without its module.
std::string RemoveNeedsCourseAndModule(const std::string& arg) {
  return OptionAs(arg) + " needs the course and the module number after it, or neither (the package's modules).";
}
// The range is only told here, not checked, so a change of the numbers accepted has to be made in
// these words too.
std::string RemoveNeedsModuleNumber(const std::string& arg, const std::string& module) {
  return OptionAs(arg) + " needs a module number from 0 to 9999 after the course, not \"" + module + "\".";
}
std::string NeedsLogFile(const std::string& arg) { return OptionAs(arg) + " needs the name of the log file after it."; }
std::string NeedsPackageFolder(const std::string& arg) { return OptionAs(arg) + " needs the package's folder after it."; }
// As with the module number, the limits are plain text and have to stay in step with what the
// command line accepts.
std::string WaitNeedsSeconds(const std::string& arg, const std::string& seconds) {
  return OptionAs(arg) + " takes a whole number of seconds, from 0 to 999999, not \"" + seconds + "\".";
}
std::string UnknownOption(const std::string& arg) { return OptionAs(arg) + " is not one the installer knows."; }
// Names the three reports that have this form; another report that gains it has to be added here.
std::string JsonWithoutReport(const std::string& arg) {
  return OptionAs(arg) + " goes with " + Option("check") + ", " + Option("status") + " or " + Option("list") +
         ": it is the form of their report.";
}
// Meant for a named command: with an empty one the sentence would say that installing changes
// nothing.
std::string CheckOfNoChange(const std::string& modifier, const std::string& command) {
  return OptionAs(modifier) + " means nothing " + CommandAs(command) + ", which changes nothing.";
}
// With with_check the check option is named beside the command, as the two together are what
// leaves the modifier without meaning; otherwise the sentence ends after the command.
std::string ModifierMeansNothing(const std::string& modifier, const std::string& command, bool with_check) {
  return OptionAs(modifier) + " means nothing " + CommandAs(command) + (with_check ? " and " + Option("check") + "." : ".");
}

}  // namespace mi::msg
