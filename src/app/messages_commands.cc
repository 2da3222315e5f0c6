// The words of the commands that take a package's modules out, and of the command line's table.
#include "app/messages.h"

#include <string>
#include <vector>

namespace mi::msg {

Error NoModuleListToRemove(const std::string& package_shown) {
  return MakeMessage(ErrorKind::kNotFound, "there is no module list, info.txt, in the package folder \"" + package_shown +
                                               "\", so the installer cannot tell which modules are the package's: give "
                                               "the course and the module (" + Option("remove") + " COURSE MODULE), or "
                                               "the package's folder (" + Option("package") + " DIR).");
}

Error ModuleNotThePackages(const std::string& course, int module) {
  return MakeMessage(ErrorKind::kInvalidInput,
                     "the course \"" + course + "\" holds module " + std::to_string(module) +
                         ", but its pages are not the package's (another version of the module, or one changed "
                         "since), so it is not taken out as the package's. " + Option("list") + " " + course +
                         " shows its pages; " + Option("remove") + " \"" + course + "\" " + std::to_string(module) +
                         " takes it out whatever its pages are.");
}

Error RecordNotRemoved(int line, const std::string& course, const Error& why) {
  return MakeMessage(why.kind, "the record on line " + std::to_string(line) + " of the module list (course \"" + course +
                                   "\") cannot be taken out: " + InWords(why).Message());
}

std::string PackageCanBeRemoved(size_t modules) {
  return modules == 1 ? "The package's module can be removed.\n"
                      : "The package's " + std::to_string(modules) + " modules can be removed.\n";
}

std::string NothingToRemove(const std::string& package_shown) {
  return "The module list of the package in \"" + package_shown + "\" lists no modules: nothing was removed.";
}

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

}  // namespace mi::msg
