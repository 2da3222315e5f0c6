// The command line as administrators and deployment tools write it: --package and --wait in
// each spelling, what is not understood, and the log's first line naming who ran what where.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "doubles/memory_file_system.h"
#include "doubles/memory_registry.h"
#include "doubles/no_lock.h"
#include "doubles/recording_ui.h"

namespace mi {
namespace {

// Each row gives the words as typed and what both options must come out as, so a row about one
// option also shows that the other stays unset. A value may follow "=" or ":" or be the next word.
// "/package:C:\\Packages\\Algebra" is split at its first colon, and the drive's colon stays in the
// value. Bare "--wait" means 300 seconds. It takes the next word when that is a number ("--wait",
// "30"), while in "--wait", "--check" the second word stays an option.
TEST(CommandLine, PackageAndWaitInEverySpelling) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> package;
    // Empty means that no wait was asked for, which is not the same as 0: "/wait:0" must give a
    // value of 0.
    std::optional<int> wait;
  } const cases[] = {
      {{}, std::nullopt, std::nullopt},
      {{"--package", "../Packages/Algebra"}, "../Packages/Algebra", std::nullopt},
      {{"/PACKAGE", "C:\\Packages\\Algebra"}, "C:\\Packages\\Algebra", std::nullopt},
      {{"--package=/srv/Packages/My Algebra"}, "/srv/Packages/My Algebra", std::nullopt},
      {{"/package:C:\\Packages\\Algebra"}, "C:\\Packages\\Algebra", std::nullopt},
      {{"--wait"}, std::nullopt, 300},
      {{"/WAIT"}, std::nullopt, 300},
      {{"--wait=30"}, std::nullopt, 30},
      {{"/wait:0"}, std::nullopt, 0},
      {{"/Wait=45"}, std::nullopt, 45},
      {{"--wait", "30"}, std::nullopt, 30},
      {{"--wait", "--check"}, std::nullopt, 300},
      {{"--quiet", "/wait", "/package", "P", "/check"}, "P", 300},
      {{"--remove", "Algebra", "4", "--wait=10"}, std::nullopt, 10},
      {{"--recover", "--wait", "5", "--package", "P"}, "P", 5},
  };
  for (const Case& c : cases) {
    auto parsed = ParseCommandLine(c.args);
    const std::string shown = CommandLineShown(c.args);
    // Asserted, not expected, because the lines below read value(), which a refused command line
    // does not have.
    ASSERT_TRUE(parsed.ok()) << shown << ": " << parsed.error().Message();
    EXPECT_EQ(parsed.value().package, c.package) << shown;
    EXPECT_EQ(parsed.value().wait_seconds, c.wait) << shown;
  }
  // What the options do to the run: the wait in time, the package as given.
  MemoryFileSystem fs;
  MemoryRegistry registry;
  testing::RecordingUi ui;
  NoLock lock;
  Environment env{fs, registry, ui, lock, "P", "S"};
  ApplyOptions(ParseCommandLine({"--wait=7", "--package", "P"}).value(), &env);
  EXPECT_EQ(env.lock_wait.longest, std::chrono::seconds(7));
  EXPECT_TRUE(env.package_given);
  // The same environment is used again on purpose. Applying a command line without the options
  // must set both fields anew: the wait goes from 7 seconds back to 0, and package_given from true
  // to false. Code that wrote the fields only when an option is present would fail here.
  ApplyOptions(ParseCommandLine({}).value(), &env);
  EXPECT_EQ(env.lock_wait.longest, std::chrono::seconds(0));
  EXPECT_FALSE(env.package_given);
}

// The status, as deployment tools ask it before they run a package: in every spelling, with
// the package it is about; it takes no value.
TEST(CommandLine, StatusInEverySpelling) {
  // The list's type is written out because a loop cannot deduce one from nested braces. The first
  // word of a row is enough to name it in a failure.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--status"}, {"/status"}, {"/STATUS"}, {"--Status", "--package", "P"}, {"/quiet", "/status"}}) {
    auto parsed = ParseCommandLine(args);
    ASSERT_TRUE(parsed.ok()) << args[0];
    EXPECT_TRUE(parsed.value().command == Command::kStatus) << args[0];
    // Asking for the status must not come out as a check as well: the two are kept in separate
    // fields.
    EXPECT_FALSE(parsed.value().check) << args[0];
  }
  // The status must be asked for: no arguments give another command.
  EXPECT_NE(ParseCommandLine({}).value().command, Command::kStatus);
  EXPECT_FALSE(ParseCommandLine({"--status=yes"}).ok());
}

// A value joined to "--wait" is judged as its seconds, so "--wait=abc" is told what a wait takes.
// A separate word that is no whole number is not taken as the value, so "--wait", "abc" is refused
// for "abc" as an unknown option. 1000000 is the first number above the range. For the package, a
// missing word, nothing after the colon and an empty word are refused alike.
TEST(CommandLine, AWaitThatIsNoWholeNumberOfSecondsOrAPackageWithoutItsFolderIsNotUnderstood) {
  struct Case {
    std::vector<std::string> args;
    // A part of the complaint, quotation marks included. The first row holds the whole sentence
    // about seconds, and the rows after it just the value that must be quoted back.
    const char* named;
  } const cases[] = {
      {{"--wait=abc"}, "\"--wait=abc\" takes a whole number of seconds, from 0 to 999999, not \"abc\""},
      {{"/wait:1.5"}, "not \"1.5\""},
      {{"--wait=-3"}, "not \"-3\""},
      {{"--wait="}, "not \"\""},
      {{"--wait=1000000"}, "not \"1000000\""},
      {{"--wait", "abc"}, "\"abc\", which is not an option"},
      {{"--wait", "1.5"}, "\"1.5\", which is not an option"},
      {{"--package"}, "\"--package\" needs the package's folder after it"},
      {{"/package:"}, "\"/package:\" needs the package's folder after it"},
      {{"--package", ""}, "\"--package\" needs the package's folder after it"},
  };
  for (const Case& c : cases) {
    auto parsed = ParseCommandLine(c.args);
    ASSERT_FALSE(parsed.ok()) << c.named;
    EXPECT_EQ(parsed.error().kind, ErrorKind::kInvalidInput) << c.named;
    EXPECT_NE(parsed.error().Message().find(c.named), std::string::npos) << parsed.error().Message();
  }
}

TEST(CommandLine, TheHelpShowsPackageAndWaitInBothSpellings) {
  const std::string posix = Usage(msg::Spelling::kPosix), windows = Usage(msg::Spelling::kWindows);
  // The line break and two spaces before each spelling, and the space after it, tie the match to
  // an entry in the list of options. A mention in running text would not do.
  for (const char* spelt : {"\n  --package DIR ", "\n  /package DIR ", "\n  --wait[=SECONDS] ", "\n  /wait[:SECONDS] "}) {
    EXPECT_NE(posix.find(spelt), std::string::npos) << spelt << "\n" << posix;
  }
  for (const char* spelt : {"\n  /package DIR ", "\n  /wait[:SECONDS] "}) {
    EXPECT_NE(windows.find(spelt), std::string::npos) << spelt << "\n" << windows;
  }
  // The Windows help must not hold the POSIX spelling anywhere, while the POSIX help above shows
  // both.
  EXPECT_EQ(windows.find("--wait"), std::string::npos) << windows;
}

TEST(CommandLine, TheLogsFirstLineNamesTheUserTheMachineAndTheCommandLine) {
  // One set of options serves all the rows. The command line in the log comes from the identity's
  // own words, not from these: the "no options" row must end in "(none)" although --quiet and
  // --log were parsed here.
  const Options options = ParseCommandLine({"--quiet", "--log", "C:\\Logs\\a b.log"}).value();
  struct Case {
    const char* name;
    RunIdentity who;
    // How the line must end. The last row's ending starts at "/Package", which shows that empty
    // names leave out the user and machine parts altogether. In the quotation row, a word with
    // spaces or quotation marks is wrapped in quotation marks and those inside it are doubled, and
    // an empty word is shown as "".
    std::string ends;
  } const cases[] = {
      {"plain", {"ana", "PC-07", {"--quiet", "--log", "C:\\Logs\\a b.log"}},
       ", user ana, machine PC-07, command line: --quiet --log \"C:\\Logs\\a b.log\""},
      {"no options", {"ana", "PC-07", {}}, ", user ana, machine PC-07, command line: (none)"},
      {"quotation marks and an empty word", {"ana", "PC-07", {"--package", "say \"hi\"", ""}},
       ", command line: --package \"say \"\"hi\"\"\" \"\""},
      // A line break or an escape in a name would start a line of the log's own or move a
      // terminal's cursor: each is shown as text, as the package folder is.
      {"control characters", {"ana\nfake line", "PC\x1b[2J", {"--package", "P\rQ"}},
       ", user ana\\x0Afake line, machine PC\\x1B[2J, command line: --package P\\x0DQ"},
      {"the system tells no names", {"", "", {"--check"}}, "/Package, command line: --check"},
  };
  for (const Case& c : cases) {
    const std::string line = LogOpening("2027-01-02T10:00:00+01:00", options, "/Package", c.who);
    EXPECT_EQ(line.rfind("2027-01-02T10:00:00+01:00 module-installer 1.0.0 installing the package in /Package", 0), 0u)
        << c.name << ": " << line;
    EXPECT_TRUE(line.ends_with(c.ends)) << c.name << ": " << line;
    // The two checks above cover the start and the end of the line. These search the whole of it
    // for a raw line break or escape.
    EXPECT_EQ(line.find('\n'), std::string::npos) << c.name;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace mi

namespace mi {
namespace {

// One command per run, with the modifiers that mean something for it: two commands, or a
// modifier that would be passed over in silence, are not understood, and nothing is read.
TEST(CommandLine, OneCommandAndOnlyTheModifiersThatMeanSomethingForIt) {
  struct Case {
    std::vector<std::string> args;
    std::optional<Command> command;  // none: not understood
    // Stays empty in the rows that are understood, where the loop goes on before it is looked at.
    // Commands and modifiers are quoted as typed, so "/STATUS" keeps its capitals.
    const char* named = "";          // what the complaint names
  } const cases[] = {
      {{}, Command::kInstall},
      {{"--check", "--replace", "--wait"}, Command::kInstall},
      {{"--check", "--json"}, Command::kInstall},
      {{"--status", "--json", "--package", "P"}, Command::kStatus},
      {{"/list", "/json"}, Command::kList},
      {{"--list", "Algebra", "--package", "P"}, Command::kList},
      {{"--remove"}, Command::kRemove},
      {{"--remove", "--check"}, Command::kRemove},
      {{"--remove", "Algebra", "4", "--check", "--wait=5"}, Command::kRemove},
      {{"--recover", "--check"}, Command::kRecover},
      {{"--list", "--status"}, std::nullopt, "names two commands, \"--list\" and \"--status\""},
      {{"--remove", "Algebra", "4", "--list"}, std::nullopt, "names two commands, \"--remove\" and \"--list\""},
      {{"--check", "--recover", "/STATUS"}, std::nullopt, "names two commands, \"--recover\" and \"/STATUS\""},
      {{"--list", "--replace"}, std::nullopt, "\"--replace\" means nothing with \"--list\""},
      {{"--list", "--check"}, std::nullopt, "\"--check\" means nothing with \"--list\", which changes nothing"},
      {{"--status", "--wait"}, std::nullopt, "\"--wait\" means nothing with \"--status\""},
      {{"--remove", "--replace"}, std::nullopt, "\"--replace\" means nothing with \"--remove\""},
      {{"--json"}, std::nullopt, "\"--json\" goes with --check, --status or --list"},
      {{"--remove", "--check", "--json"}, std::nullopt, "\"--json\" goes with --check, --status or --list"},
      {{"--remove", "Algebra"}, std::nullopt, "needs the course and the module number after it, or neither"},
  };
  for (const Case& c : cases) {
    const std::string shown = CommandLineShown(c.args);
    auto parsed = ParseCommandLine(c.args);
    // Compares both ways: a row with a command must parse and a row without one must be refused.
    // It has to stop the test on a mismatch, since the lines below read value() or error()
    // according to this outcome.
    ASSERT_EQ(parsed.ok(), c.command.has_value()) << shown << (parsed.ok() ? "" : ": " + parsed.error().Message());
    if (parsed.ok()) {
      EXPECT_EQ(parsed.value().command, *c.command) << shown;
      continue;
    }
    EXPECT_EQ(parsed.error().kind, ErrorKind::kInvalidInput) << shown;
    EXPECT_NE(parsed.error().Message().find(c.named), std::string::npos) << shown << ": " << parsed.error().Message();
    // A refusal carries the usage as well as the complaint.
    EXPECT_NE(parsed.error().Message().find("Usage: module-installer"), std::string::npos) << shown;
  }
  // The help is shown whatever else is asked for.
  EXPECT_TRUE(ParseCommandLine({"--list", "--replace", "--help"}).ok());
}

// The log names what the run is, from the table of commands.
TEST(CommandLine, TheLogSaysWhichCommandRan) {
  // A check parses as the install command with a modifier, yet it needs wording of its own: with
  // status 1 it says "the package would be refused", where an installation says "nothing was
  // installed".
  struct Case {
    std::vector<std::string> args;
    const char* opening;
    int status;
    const char* closing;
  } const cases[] = {
      {{}, " installing the package in P,", 0, " installed, exit status 0"},
      {{"--check"}, " checking the package in P,", 0, " the package can be installed, exit status 0"},
      {{"--remove", "A", "3"}, " removing a module, started from P,", 0, " removed, exit status 0"},
      {{"--status"}, " reporting the status of the package in P,", 0, " every record is installed, exit status 0"},
      {{"--list"}, " listing the courses, started from P,", 0, " listed, exit status 0"},
      {{"--recover"}, " putting back a stopped installation, started from P,", 0, " nothing is left to put back, exit status 0"},
      {{"--check"}, " checking the package in P,", 1, " the package would be refused, exit status 1"},
      {{}, " installing the package in P,", 1, " nothing was installed, exit status 1"},
      {{"--status"}, " reporting the status of the package in P,", 1, " not every record is installed, exit status 1"},
      {{"--remove"}, " removing a module, started from P,", 1, " nothing was removed, exit status 1"},
  };
  for (const Case& c : cases) {
    // Taken without asking whether it parsed, so a new row must be a command line that is
    // understood.
    const Options options = ParseCommandLine(c.args).value();
    EXPECT_NE(LogOpening("T", options, "P").find(c.opening), std::string::npos) << LogOpening("T", options, "P");
    // The closing line is compared whole, the opening by a part of it. For "--remove" with status
    // 1 the closing must be exactly "T nothing was removed, exit status 1".
    EXPECT_EQ(LogClosing("T", options, c.status, false), std::string("T") + c.closing);
  }
}

}  // namespace
}  // namespace mi
