// The `--log` file: its first line cannot be forged by a folder's name, and root's log is never
// made where another user's link leads.
#include "shared_folder_fixture.h"

namespace mi::shared {
namespace {

// A package folder whose name holds a line break and a terminal's escape: the log's first line
// shows them as their numbers, so the name neither starts a line of its own (a forged outcome)
// nor clears the screen of whoever reads the log.
TEST_F(EndToEnd, ThePackageFolderInTheLogsFirstLineIsShownNotWritten) {
  const fs::path forged = root_ / "Pack\n2026-12-16T14:02:11+01:00 installed, exit status 0\x1b[2J";
  fs::rename(package_, forged);
  package_ = forged;
  WorkedExample();
  const fs::path log = root_ / "install.log";
  const RunResult run = RunWith({"--check", "--quiet", "--log", log.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string text = Slurp(log);
  const std::string first_line = text.substr(0, text.find('\n'));
  const std::string shown = (root_ / "Pack\\x0A2026-12-16T14:02:11+01:00 installed, exit status 0\\x1B[2J").string();
  EXPECT_NE(first_line.find(" module-installer 1.0.0 checking the package in " + shown + ", user "), std::string::npos)
      << first_line;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(text.find("\n2026-12-16T14:02:11+01:00 installed"), std::string::npos) << text;
}

// Root names a log in a folder that a student may change. A link on the way that the student
// could have put there (in the student's folder; the student's own in a sticky folder) is not
// followed: nothing is made where it leads, and the run ends before any change, saying which
// link. A link that only root could have put there is followed, as a folder is.
TEST_F(SharedFolder, RootsLogIsNeverMadeWhereAStudentsLinkLeads) {
  const fs::path students = root_ / "students-logs";  // the student's own folder
  const fs::path sticky = root_ / "sticky";           // like /tmp
  const fs::path held = root_ / "roots";              // root's alone
  const fs::path aside = root_ / "roots-logs";        // where root's links lead
  for (const fs::path& folder : {students, sticky, held, aside}) fs::create_directories(folder);
  Own(students, kStudent, kStudent);
  ::chmod(students.c_str(), 0755);
  ::chmod(sticky.c_str(), 01777);
  ::chmod(held.c_str(), 0755);
  // A link at `link` to `target`, belonging to `owner`.
  auto link = [](const fs::path& link, const fs::path& target, uid_t owner) {
    fs::create_symlink(target, link);
    Own(link, owner, owner);
  };
  struct Case {
    const char* name;
    std::function<void()> plant;
    fs::path log;          // as root names it
    fs::path made;         // where the log is made; none: refused
    fs::path not_followed;  // the link the refusal names
  } const cases[] = {
      {"a student's link in the student's folder", [&] { link(students / "sub", Private(), kStudent); },
       students / "sub" / "run.log", {}, students / "sub"},
      {"a student's link in a sticky folder", [&] { link(sticky / "logs", Private(), kStudent); },
       sticky / "logs" / "run.log", {}, sticky / "logs"},
      {"root's link to the student's folder, and the student's link in it",
       [&] {
         link(held / "chain", students, 0);
         link(students / "sub", Private(), kStudent);
       },
       held / "chain" / "sub" / "run.log", {}, students / "sub"},
      {"root's link in root's folder", [&] { link(held / "logs", aside, 0); }, held / "logs" / "run.log",
       aside / "run.log", {}},
      {"root's link in a sticky folder, relative", [&] { link(sticky / "roots", "../roots-logs", 0); },
       sticky / "roots" / "run.log", aside / "run.log", {}},
      {"no link: a new file in the student's folder", [] {}, students / "run.log", students / "run.log", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    const auto private_before = Stamps(Private());
    const RunResult run = RunAsUser(0, "", {"--check", "--log", c.log.string()});
    EXPECT_EQ(Stamps(Private()), private_before);
    EXPECT_FALSE(fs::exists(Private() / "run.log"));
    if (!c.made.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(Slurp(c.made).find("checking the package in"), std::string::npos) << c.made;
      fs::remove(c.made);
    } else {
      EXPECT_EQ(run.status, 1) << run.out;
      EXPECT_NE(run.err.find("Nothing was installed: the log file \"" + c.log.string() + "\" could not be opened"),
                std::string::npos) << run.err;
      EXPECT_NE(run.err.find("\"" + c.not_followed.string() + "\" on the way is a symbolic link in a folder that "
                             "another user may change"),
                std::string::npos) << run.err;
    }
    for (const fs::path& folder : {students, sticky, held}) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_symlink()) fs::remove(entry.path());
      }
    }
  }
}

}  // namespace
}  // namespace mi::shared
