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

std::string Usage() {
  return "Usage: module-installer [--check | --recover] [--quiet] [--log FILE]\n"
         "Installs the course modules that info.txt, next to the installer, lists.\n"
         "  --check, /check        work the package out and report what an installation would do; change nothing\n"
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
  const char* doing = options.check     ? " checking the package in "
                      : options.recover ? " putting back a stopped installation, started from "
                                        : " installing the package in ";
  return time + " module-installer " + kVersion + doing + package_folder;
}

std::string LogClosing(const std::string& time, const Options& options, int exit_status, bool stopped) {
  const bool check = options.check;
  const char* outcome = stopped              ? "stopped: every change was put back"
                        : exit_status == 0   ? (check ? "the package can be installed"
                                                      : options.recover ? "nothing is left to put back" : "installed")
                        : exit_status == 2   ? "shell not detected"
                                             : (check ? "the package would be refused" : "nothing was installed");
  return time + " " + outcome + ", exit status " + std::to_string(exit_status);
}

}  // namespace mi
