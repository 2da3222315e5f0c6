#include "app/command_line.h"

namespace mi {
namespace {

// The option's name when `arg` spells one: "--name", or "/name" in any letter case.
std::optional<std::string> OptionName(const std::string& arg) {
  if (arg.rfind("--", 0) == 0 && arg.size() > 2) return arg.substr(2);
  if (arg.size() > 1 && arg[0] == '/') {
    std::string name = arg.substr(1);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name == "?" ? "help" : name;
  }
  return std::nullopt;
}

Error NotUnderstood(const std::string& what) {
  return MakeMessage(ErrorKind::kInvalidInput, what + " Nothing was installed.\n\n" + Usage());
}

}  // namespace

Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto name = OptionName(arg);
    if (!name) return NotUnderstood("The command line holds \"" + arg + "\", which is not an option.");
    if (*name == "check") {
      options.check = true;
    } else if (*name == "quiet") {
      options.quiet = true;
    } else if (*name == "recover") {
      options.recover = true;
    } else if (*name == "replace") {
      options.replace = true;
    } else if (*name == "remove") {
      if (i + 2 >= args.size() || args[i + 1].empty() || OptionName(args[i + 1])) {
        return NotUnderstood("The option \"" + arg + "\" needs the course and the module number after it.");
      }
      const std::string& module = args[i + 2];
      if (module.empty() || module.size() > 4 || module.find_first_not_of("0123456789") != std::string::npos) {
        return NotUnderstood("The option \"" + arg + "\" needs a module number from 0 to 9999 after the course, not \"" +
                             module + "\".");
      }
      options.remove = true;
      options.remove_course = args[i + 1];
      options.remove_module = std::stoi(module);
      i += 2;
    } else if (*name == "list") {
      options.list = true;
      if (i + 1 < args.size() && !args[i + 1].empty() && !OptionName(args[i + 1])) options.list_course = args[++i];
    } else if (*name == "help") {
      options.help = true;
    } else if (*name == "log") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        return NotUnderstood("The option \"" + arg + "\" needs the name of the log file after it.");
      }
      options.log = args[++i];
    } else {
      return NotUnderstood("The option \"" + arg + "\" is not one the installer knows.");
    }
  }
  return options;
}

void ApplyOptions(const Options& options, Environment* env) {
  env->check = options.check;
  env->recover = options.recover;
  env->replace = options.replace;
  env->remove = options.remove;
  env->remove_course = options.remove_course;
  env->remove_module = options.remove_module;
  env->list = options.list;
  env->list_course = options.list_course;
}

std::string Usage() {
  return "Usage: module-installer [--check] [--replace | --recover | --remove COURSE MODULE | --list [COURSE]]\n"
         "                        [--quiet] [--log FILE]\n"
         "Installs the course modules that info.txt, next to the installer, lists; a module already in its\n"
         "course, as the package has it, is skipped.\n"
         "  --check, /check        work the package out and report what an installation would do; change nothing\n"
         "  --replace, /replace    a module already in its course is replaced by the package's, in its place\n"
         "  --remove COURSE MODULE take the module out of the course and close the gap in the numbering;\n"
         "                         its question and image files stay (other modules may share them)\n"
         "  --list [COURSE]        each course (or the one named): its modules in page order, and TotalMods\n"
         "  --recover, /recover    put back an installation that was stopped; install nothing\n"
         "  --quiet, /quiet        no window and no message box: nothing waits for a person\n"
         "  --log FILE, /log FILE  append a record of the run to FILE\n"
         "  --help, /?             show this\n"
         "Exit status: 0 installed (or nothing to install), 1 nothing was installed (the reason was shown),\n"
         "2 the shell is not installed, 128 + the signal (130 for Ctrl-C; 1602 on Windows) stopped, and\n"
         "every change was put back.";
}

std::string LogNotOpened(const std::string& path) {
  return "Nothing was installed: the log file \"" + path +
         "\" could not be opened for adding to it. Give a file in a folder that exists and that you may write to.";
}

std::string LogOpening(const std::string& time, const Options& options, const std::string& package_folder) {
  const char* doing = options.list      ? " listing the courses, started from "
                      : options.remove  ? (options.check ? " checking a removal, started from "
                                                         : " removing a module, started from ")
                      : options.check   ? " checking the package in "
                      : options.recover ? " putting back a stopped installation, started from "
                                        : " installing the package in ";
  return time + " module-installer " + kVersion + doing + package_folder;
}

std::string LogClosing(const std::string& time, const Options& options, int exit_status, bool stopped) {
  const bool check = options.check;
  const char* outcome = stopped              ? "stopped: every change was put back"
                        : exit_status == 0   ? (options.list      ? "listed"
                                                : options.remove  ? (check ? "the module can be removed" : "removed")
                                                : check           ? "the package can be installed"
                                                : options.recover ? "nothing is left to put back"
                                                                  : "installed")
                        : exit_status == 2   ? "shell not detected"
                                             : (check ? "the package would be refused" : "nothing was installed");
  return time + " " + outcome + ", exit status " + std::to_string(exit_status);
}

}  // namespace mi
