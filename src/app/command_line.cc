#include "app/command_line.h"

#include <algorithm>
#include <chrono>

#include "platform/text.h"

namespace mi {
namespace {

// Changes only the ASCII letters A to Z, whatever the locale, and leaves the bytes of any other
// character as they are.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// An option as written: its name (in small letters, "?" and "h" as "help") and the value
// written into the same word ("--log=FILE", "/log:FILE", "/log=FILE").
struct Spelt {
  std::string name;
  // Without a separator this is nullopt; "--log=" gives an empty string instead. The difference
  // decides whether the next word may serve as the value.
  std::optional<std::string> value;
};

// The option that `arg` spells: "--name", "-h", or "/name", each in any letter case.
std::optional<Spelt> OptionName(const std::string& arg) {
  std::string body;
  // The length test keeps a bare "--" from becoming an option with an empty name; the slash branch
  // does the same for a lone "/".
  if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
    body = arg.substr(2);
  } else if (arg.size() > 1 && arg[0] == '/') {
    body = arg.substr(1);
  } else if (arg == "-h" || arg == "-H" || arg == "-?") {
    // These are the only forms with a single dash: "-quiet" is not an option and is refused by
    // ParseCommandLine.
    return Spelt{"help", std::nullopt};
  } else {
    return std::nullopt;
  }
  Spelt spelt;
  // The colon splits only the slash form, so "--log:x" is looked up whole and is unknown. The
  // split is at the first separator: "/log:C:\run.log" gives the name "log" and the value
  // "C:\run.log", its own colon kept.
  const size_t split = body.find_first_of(arg[0] == '/' ? "=:" : "=");
  if (split != std::string::npos) {
    spelt.value = body.substr(split + 1);
    body.resize(split);
  }
  // Only the name is put in small letters. The value was cut off before, because the letter case
  // of a file name can matter.
  spelt.name = Lower(body);
  if (spelt.name == "?" || spelt.name == "h") spelt.name = "help";
  return spelt;
}

Error NotUnderstood(const std::string& what) {
  return MakeMessage(ErrorKind::kInvalidInput, msg::CommandLineNotUnderstood(what, Usage()));
}

}  // namespace

Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  const CommandInfo* named_command = nullptr;  // and as it was written
  std::string named_command_as;
  std::vector<std::pair<Modifier, std::string>> modifiers;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto spelt = OptionName(arg);
    if (!spelt) return NotUnderstood(msg::NotAnOption(arg));
    const std::string& name = spelt->name;
    // The value of an option that takes one: written into the option's word, or the next word.
    auto value = [&]() -> std::optional<std::string> {
      if (spelt->value) return spelt->value->empty() ? std::nullopt : spelt->value;
      if (i + 1 >= args.size() || args[i + 1].empty()) return std::nullopt;
      return args[++i];
    };
    if (spelt->value && name != "log" && name != "package" && name != "wait") {
      return NotUnderstood(msg::TakesNoValue(arg));
    }
    // A command: one per run.
    if (const CommandInfo* command = CommandNamed(name); command != nullptr) {
      if (named_command != nullptr && named_command->command != command->command) {
        return NotUnderstood(msg::TwoCommands(named_command_as, arg));
      }
      named_command = command;
      named_command_as = arg;
      options.command = command->command;
      if (name == "remove") {
        // Without a course and a module: the package's modules.
        if (i + 1 >= args.size() || args[i + 1].empty() || OptionName(args[i + 1])) continue;
        if (i + 2 >= args.size() || args[i + 2].empty() || OptionName(args[i + 2])) {
          return NotUnderstood(msg::RemoveNeedsCourseAndModule(arg));
        }
        const std::string& module = args[i + 2];
        if (module.empty() || module.size() > 4 || module.find_first_not_of("0123456789") != std::string::npos) {
          return NotUnderstood(msg::RemoveNeedsModuleNumber(arg, module));
        }
        options.remove_course = args[i + 1];
        options.remove_module = std::stoi(module);
        i += 2;
      } else if (name == "list") {
        if (i + 1 < args.size() && !args[i + 1].empty() && !OptionName(args[i + 1])) options.list_course = args[++i];
      }
      continue;
    }
    if (name == "check") {
      options.check = true;
      modifiers.emplace_back(kModCheck, arg);
    } else if (name == "quiet") {
      options.quiet = true;
    } else if (name == "norestart") {
      // Added by deployment tools out of habit: the installer never restarts anything.
    } else if (name == "replace") {
      options.replace = true;
      modifiers.emplace_back(kModReplace, arg);
    } else if (name == "json") {
      options.json = true;
      modifiers.emplace_back(kModJson, arg);
    } else if (name == "help") {
      options.help = true;
    } else if (name == "version") {
      options.version = true;
    } else if (name == "log") {
      const auto file = value();
      if (!file) return NotUnderstood(msg::NeedsLogFile(arg));
      options.log = *file;
    } else if (name == "package") {
      const auto folder = value();
      if (!folder) return NotUnderstood(msg::NeedsPackageFolder(arg));
      options.package = *folder;
      modifiers.emplace_back(kModPackage, arg);
    } else if (name == "wait") {
      modifiers.emplace_back(kModWait, arg);
      // The number of seconds follows in the option's word ("--wait=60", "/wait:60") or as the
      // next word when that is a number ("--wait 60"); else the wait is the default one.
      const bool next_is_number = !spelt->value && i + 1 < args.size() && !args[i + 1].empty() &&
                                  args[i + 1].find_first_not_of("0123456789") == std::string::npos;
      if (!spelt->value && !next_is_number) {
        options.wait_seconds = kDefaultWaitSeconds;
        continue;
      }
      const std::string seconds = spelt->value ? *spelt->value : args[++i];
      if (seconds.empty() || seconds.size() > 6 || seconds.find_first_not_of("0123456789") != std::string::npos) {
        return NotUnderstood(msg::WaitNeedsSeconds(arg, seconds));
      }
      options.wait_seconds = std::stoi(seconds);
    } else {
      return NotUnderstood(msg::UnknownOption(arg));
    }
  }
  // Each modifier must mean something for the command (for its dry run, with --check).
  const CommandInfo& command = InfoOf(options.command);
  const unsigned allowed = options.check ? command.modifiers_checked | kModCheck : command.modifiers;
  const std::string command_as = named_command != nullptr ? named_command_as : std::string();
  for (const auto& [modifier, as] : modifiers) {
    if (options.help || options.version) break;  // asked for the help or the version: it is shown
    if (modifier == kModJson && (allowed & kModJson) == 0) {
      return NotUnderstood(msg::JsonWithoutReport(as));
    }
    if ((command.modifiers & kModCheck) == 0 && modifier == kModCheck) {
      return NotUnderstood(msg::CheckOfNoChange(as, command_as));
    }
    if ((allowed & modifier) == 0) {
      return NotUnderstood(msg::ModifierMeansNothing(as, command_as, options.check && (command.modifiers & modifier) != 0));
    }
  }
  return options;
}

// Cannot fail, and looks at every word, even one that is another option's value: "--log --quiet"
// gives both the log name "--quiet" and quiet. When in doubt it thus leans towards showing no
// window.
CommandLineHints HintsIn(const std::vector<std::string>& args) {
  CommandLineHints hints;
  for (size_t i = 0; i < args.size(); ++i) {
    const auto spelt = OptionName(args[i]);
    if (!spelt) continue;
    if (spelt->name == "quiet") hints.quiet = true;
    if (spelt->name != "log") continue;
    if (spelt->value && !spelt->value->empty()) {
      // Follows the same rule as the parser: "--log=" yields no file, and the word after it is not
      // used instead.
      hints.log = spelt->value;
    } else if (!spelt->value && i + 1 < args.size() && !args[i + 1].empty()) {
      hints.log = args[i + 1];
    }
  }
  return hints;
}

void ApplyOptions(const Options& options, Environment* env) {
  env->command = options.command;
  env->check = options.check;
  env->replace = options.replace;
  env->json = options.json;
  env->remove_course = options.remove_course;
  env->remove_module = options.remove_module;
  env->list_course = options.list_course;
  env->package_given = options.package.has_value();
  env->lock_wait.longest = std::chrono::seconds(options.wait_seconds.value_or(0));
}

std::string Usage() { return Usage(msg::Speaking()); }

std::string Usage(msg::Spelling spelling) {
  const bool windows = spelling == msg::Spelling::kWindows;
  // Each option as written on the person's system (both spellings on Linux, where both are
  // typed; the slash form on Windows), beside what it does; line by line.
  struct Entry {
    std::vector<const char*> posix, windows, what;
    std::vector<const char*> windows_what = {};  // where Windows says it otherwise
  };
  static const Entry kEntries[] = {
      {{"--check, /check"}, {"/check"}, {"report what an installation would do; change nothing"}},
      {{"--replace, /replace"}, {"/replace"}, {"replace a module already in its course, in its place"}},
      {{"--remove COURSE MODULE", "/remove COURSE MODULE"},
       {"/remove COURSE MODULE"},
       {"take the module out of the course and close the gap;", "its question and image files stay (other modules",
        "may use them)"}},
      {{"--remove, /remove"}, {"/remove"}, {"with no course and module: take the package's", "modules out of their courses"}},
      {{"--list [COURSE]", "/list [COURSE]"},
       {"/list [COURSE]"},
       {"each course (or the one named): its modules in page", "order, gaps, doubled numbers, and TotalMods"}},
      {{"--recover, /recover"}, {"/recover"}, {"put back an installation that was stopped; install", "nothing"}},
      {{"--status, /status"},
       {"/status"},
       {"for this user, whether each record is installed (exit", "status 0 when every one is); change nothing"}},
      {{"--json, /json"},
       {"/json"},
       {"with --check, --status or --list: one JSON document", "in place of the text"},
       {"with /check, /status or /list: one JSON document in", "place of the text"}},
      {{"--quiet, /quiet"}, {"/quiet"}, {"no window and no message box: nothing waits for a", "person"}},
      {{"--log FILE, /log FILE"},
       {"/log FILE"},
       {"add a record of the run to FILE (also --log=FILE,", "/log:FILE)"},
       {"add a record of the run to FILE (also /log:FILE)"}},
      {{"--package DIR", "/package DIR"},
       {"/package DIR"},
       {"the package in folder DIR, not the one beside the", "installer"}},
      {{"--wait[=SECONDS]", "/wait[:SECONDS]"},
       {"/wait[:SECONDS]"},
       {"wait for another installation to finish, up to", "SECONDS (300 when not given)"}},
      {{"--norestart, /norestart"}, {"/norestart"}, {"accepted, and does nothing"}},
      {{"--help, -h, /?, /help"}, {"/?, /help"}, {"show this"}},
      {{"--version, /version"}, {"/version"}, {"show the version"}},
  };
  constexpr size_t kColumn = 25;  // where what an option does begins, after two spaces
  std::string text = windows ? "Usage: module-installer.exe [OPTION]...\n" : "Usage: module-installer [OPTION]...\n";
  text +=
      "Installs the course modules that info.txt, next to the installer, lists; a\n"
      "module already in its course, as the package has it, is skipped.\n"
      "\n";
  for (const Entry& entry : kEntries) {
    const std::vector<const char*>& spelt = windows ? entry.windows : entry.posix;
    const std::vector<const char*>& what = windows && !entry.windows_what.empty() ? entry.windows_what : entry.what;
    for (size_t i = 0; i < std::max(spelt.size(), what.size()); ++i) {
      std::string option = i < spelt.size() ? spelt[i] : "";
      option.resize(std::max(kColumn, option.size() + 1), ' ');
      text += "  " + option + (i < what.size() ? what[i] : "");
      while (text.back() == ' ') text.pop_back();
      text += '\n';
    }
  }
  if (windows) {
    return text +
           "Options may be written in any letter case, and with two hyphens in place of\n"
           "the slash (--name).\n"
           "\n"
           "Exit status: 0 installed, already installed, or nothing to install; 1 nothing\n"
           "was installed (the reason was shown); 2 the shell is not installed; 1618\n"
           "another installation is in progress: try again later; 1602 stopped: every\n"
           "change was put back.";
  }
  return text +
         "Options may be written in any letter case.\n"
         "\n"
         "Exit status: 0 installed, already installed, or nothing to install; 1 nothing\n"
         "was installed (the reason was shown); 2 the shell is not installed; 75\n"
         "another installation is in progress: try again later; 128 + the signal (130\n"
         "for Ctrl-C) stopped: every change was put back.";
}

std::string VersionText() { return std::string("module-installer ") + kVersion; }

std::string CommandLineShown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& arg : args) {
    if (!shown.empty()) shown += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      shown += arg;
      continue;
    }
    shown += '"';
    for (char c : arg) shown += c == '"' ? std::string("\"\"") : std::string(1, c);
    shown += '"';
  }
  return shown;
}

std::string LogOpening(const std::string& time, const Options& options, const std::string& package_folder,
                       const RunIdentity& who) {
  const CommandInfo& command = InfoOf(options.command);
  const char* doing = options.check ? command.doing_checked : command.doing;
  // The folder's name is whatever its maker chose: a line break in it would start a line of the
  // log's own, an escape would move a terminal's cursor; shown as the rest of the run shows names.
  std::string line = time + " module-installer " + kVersion + doing + ShownText(package_folder, false);
  // Whose run it was, on which computer, and how it was started: a deployment tool's log of many
  // machines and users says which line is whose. Each is shown as the folder is.
  if (!who.user.empty()) line += ", user " + ShownText(who.user, false);
  if (!who.machine.empty()) line += ", machine " + ShownText(who.machine, false);
  line += ", command line: " + (who.args.empty() ? std::string("(none)") : ShownText(CommandLineShown(who.args), false));
  return line;
}

std::string LogClosing(const std::string& time, const Options& options, int exit_status, bool stopped) {
  const CommandInfo& command = InfoOf(options.command);
  const bool check = options.check;
  const char* outcome = stopped              ? "stopped: every change was put back"
                        : exit_status == kExitOk     ? (check ? command.done_checked : command.done)
                        : exit_status == kExitNoShell ? "shell not detected"
                                             : (check ? command.failed_checked : command.failed);
  return time + " " + outcome + ", exit status " + std::to_string(exit_status);
}

}  // namespace mi
