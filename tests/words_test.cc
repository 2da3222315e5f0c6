// The words the installer says in the spelling of the person's system: the options a message
// or the help names ("--replace" on Linux, "/replace" on Windows) and the exit statuses the help
// lists; and what the program tells its host each text is (sentences, columns, an error).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/messages.h"
#include "app/program.h"
#include "doubles/memory_file_system.h"
#include "doubles/memory_registry.h"
#include "doubles/recording_ui.h"

namespace mi {
namespace {

using msg::Spelling;

// Each test leaves the program's spelling as it found it.
class Words : public ::testing::Test {
 protected:
  void TearDown() override { msg::SpeakAs(Spelling::kPosix); }
};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Words, MessagesNameOptionsAsThePersonsSystemSpellsThem) {
  struct Case {
    const char* name;
    std::string (*said)();
    const char* option;  // without its "--" or "/"
  } const cases[] = {
      {"a module in its course already",
       [] {
         return msg::HoldsModuleAlready("Algebra", "C:\\Shell\\Algebra", 4, "pages 10-12")
             .Message();
       },
       "replace"},
      {"no page of the module to remove", [] { return msg::NoPageOfModule("Algebra", 4).Message(); }, "list"},
      {"stopped, not all put back",
       [] { return msg::StoppedButNotPutBack(MakeMessage(ErrorKind::kIo, "the disk is away")).Message(); },
       "recover"},
  };
  for (const Case& c : cases) {
    msg::SpeakAs(Spelling::kPosix);
    const std::string posix = c.said();
    msg::SpeakAs(Spelling::kWindows);
    const std::string windows = c.said();
    EXPECT_TRUE(Holds(posix, std::string("--") + c.option)) << c.name << ": " << posix;
    EXPECT_FALSE(Holds(posix, std::string("/") + c.option)) << c.name << ": " << posix;
    EXPECT_TRUE(Holds(windows, std::string("/") + c.option)) << c.name << ": " << windows;
    EXPECT_FALSE(Holds(windows, "--")) << c.name << ": " << windows;
  }
}

TEST_F(Words, OptionIsSpeltAsSet) {
  EXPECT_EQ(msg::Option("recover"), "--recover");
  msg::SpeakAs(Spelling::kWindows);
  EXPECT_EQ(msg::Speaking(), Spelling::kWindows);
  EXPECT_EQ(msg::Option("recover"), "/recover");
}

TEST_F(Words, TheHelpSpeaksEachSystemsOptionsAndExitStatuses) {
  const std::string posix = Usage(Spelling::kPosix), windows = Usage(Spelling::kWindows);
  EXPECT_EQ(posix.rfind("Usage: module-installer [OPTION]...\n", 0), 0u) << posix;
  EXPECT_EQ(windows.rfind("Usage: module-installer.exe [OPTION]...\n", 0), 0u) << windows;
  for (const char* option : {"check", "replace", "remove COURSE MODULE", "list [COURSE]", "recover", "quiet",
                             "log FILE", "norestart", "version"}) {
    EXPECT_TRUE(Holds(posix, std::string("\n  --") + option)) << option << "\n" << posix;
    EXPECT_TRUE(Holds(windows, std::string("\n  /") + option + " ")) << option << "\n" << windows;
    EXPECT_FALSE(Holds(windows, std::string("--") + option)) << option << "\n" << windows;
  }
  // Each system's own exit statuses, and none of the other's.
  for (const char* status : {" 75\n", "128 + the signal", "130"}) {
    EXPECT_TRUE(Holds(posix, status)) << status << "\n" << posix;
    EXPECT_FALSE(Holds(windows, status)) << status << "\n" << windows;
  }
  for (const char* status : {"1618", "1602"}) {
    EXPECT_TRUE(Holds(windows, status)) << status << "\n" << windows;
    EXPECT_FALSE(Holds(posix, status)) << status << "\n" << posix;
  }
  // What each option does starts in one column, so that a font of fixed pitch shows a table.
  for (const std::string& help : {posix, windows}) {
    for (size_t at = help.find("\n  "); at != std::string::npos; at = help.find("\n  ", at + 1)) {
      const size_t end = help.find('\n', at + 1);
      const std::string line = help.substr(at + 1, end - at - 1);
      ASSERT_GT(line.size(), 27u) << line;
      EXPECT_NE(line[27], ' ') << line;
      EXPECT_EQ(line.substr(25, 2), "  ") << line;
    }
  }
  // Without a spelling given, the help is the program's own.
  msg::SpeakAs(Spelling::kWindows);
  EXPECT_EQ(Usage(), windows);
}

// A host that records what it is asked to say, and says it in the spelling it is given.
class SayingHost : public Host {
 public:
  explicit SayingHost(Spelling spelling) : spelling_(spelling) {}
  struct Said {
    std::string text;
    bool error;
    Layout layout;
  };
  FileSystem& fs() override { return fs_; }
  std::string PackageFolder() override { return "D:\\Package"; }
  Registry& registry() override { return registry_; }
  std::string StateFolder() override { return "C:\\State"; }
  const char* HistoryLineEnd() override { return "\n"; }
  int BusyStatus() override { return 75; }
  Spelling Words() override { return spelling_; }
  void Say(const std::string& text, bool error, bool, Layout layout) override { said.push_back({text, error, layout}); }
  void Warn(const std::string&) override {}
  UserInterface& Display(bool, bool) override { return ui_; }
  std::string OpenLog(std::ofstream&, const std::string&) override { return "not here"; }

  std::vector<Said> said;

 private:
  Spelling spelling_;
  MemoryFileSystem fs_;
  MemoryRegistry registry_;
  testing::RecordingUi ui_;
};

TEST_F(Words, TheProgramSaysTheHelpInColumnsAndComplaintsAsErrorsInItsHostsSpelling) {
  struct Case {
    std::vector<std::string> args;
    Spelling spelling;
    int status;
    bool error;
    Layout layout;
    const char* holds;
    const char* lacks;
  } const cases[] = {
      {{"/?"}, Spelling::kWindows, 0, false, Layout::kColumns, "\n  /check ", "--check"},
      {{"--help"}, Spelling::kPosix, 0, false, Layout::kColumns, "\n  --check, /check ", "1618"},
      {{"/version"}, Spelling::kWindows, 0, false, Layout::kProse, "module-installer ", "Usage"},
      // A complaint ends with the help, in columns, and is an error.
      {{"/bogus"}, Spelling::kWindows, 1, true, Layout::kColumns, "\"/bogus\" is not one the installer knows", "--replace"},
      {{"--remove", "Algebra"}, Spelling::kPosix, 1, true, Layout::kColumns, "needs the course and the module", "1602"},
  };
  for (const Case& c : cases) {
    SayingHost host(c.spelling);
    EXPECT_EQ(RunProgram(c.args, host), c.status) << c.args[0];
    ASSERT_EQ(host.said.size(), 1u) << c.args[0];
    const SayingHost::Said& said = host.said[0];
    EXPECT_EQ(said.error, c.error) << c.args[0];
    EXPECT_EQ(said.layout, c.layout) << c.args[0];
    EXPECT_TRUE(Holds(said.text, c.holds)) << c.args[0] << ": " << said.text;
    EXPECT_FALSE(Holds(said.text, c.lacks)) << c.args[0] << ": " << said.text;
    EXPECT_EQ(msg::Speaking(), c.spelling) << c.args[0];
  }
}

}  // namespace
}  // namespace mi
