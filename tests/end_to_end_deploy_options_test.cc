// What a school's administrator does with the installer: waits out another installation's lock
// (--wait), serves a share of packages from one installer in a tools folder (--package), reads
// in the log who ran what where, and hears why root finds no shell.
#include "end_to_end_fixture.h"

#include <sys/utsname.h>

namespace mi {
namespace {

using namespace e2e;  // NOLINT: the fixture and its helpers

// A process that holds the lock file `file` for `held`, then lets it go by ending; started and
// holding once Hold returns.
pid_t Hold(const fs::path& file, std::chrono::milliseconds held) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    (void)!::write(ready[1], "x", 1);
    std::this_thread::sleep_for(held);
    ::_exit(0);
  }
  ::close(ready[1]);
  char c = 0;
  (void)!::read(ready[0], &c, 1);
  ::close(ready[0]);
  return pid;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Either lock the installation needs, the user's and the shell folder's: without --wait another
// holder ends the run at once (75); with --wait it waits, saying who holds it, and installs once
// the lock is let go; held longer than the wait, the run ends with 75 as without it.
TEST_F(EndToEnd, ALockHeldByAnotherInstallationIsWaitedOutWithWait) {
  const fs::path locks[] = {StateFolder() / "lock", shell_ / ".velquin-lock"};
  for (const fs::path& lock : locks) {
    fs::remove_all(shell_ / "Algebra");
    fs::remove_all(StateFolder());
    WorkedExample();
    fs::create_directories(StateFolder());
    pid_t holder = Hold(lock, std::chrono::milliseconds(1000));
    const auto before = World();  // with the lock file the holder made
    const RunResult busy = Run();
    EXPECT_EQ(busy.status, 75) << lock;
    EXPECT_TRUE(SaysBusy(busy.err)) << lock << busy.err;
    EXPECT_EQ(World(), before) << lock;
    ::waitpid(holder, nullptr, 0);

    holder = Hold(lock, std::chrono::milliseconds(1000));
    const RunResult waited = RunWith({"--wait", "30"});
    EXPECT_EQ(waited.status, 0) << lock << waited.err;
    EXPECT_EQ(Course("Algebra"), kWorkedExampleResult) << lock;
    // Who holds it is said once, while it waits.
    const std::string waiting = "Another installation of course modules is in progress (user ";
    EXPECT_TRUE(Holds(waited.out, waiting)) << lock << waited.out;
    EXPECT_TRUE(Holds(waited.out, "Waiting for it to finish, up to 30 seconds.")) << lock << waited.out;
    EXPECT_EQ(waited.out.find(waiting), waited.out.rfind(waiting)) << lock << waited.out;
    ::waitpid(holder, nullptr, 0);

    fs::remove_all(shell_ / "Algebra");
    WorkedExample();
    holder = Hold(lock, std::chrono::milliseconds(4000));
    const auto again = World();
    const RunResult timed_out = RunWith({"--wait=1", "--quiet"});
    EXPECT_EQ(timed_out.status, 75) << lock << timed_out.err;
    EXPECT_TRUE(SaysBusy(timed_out.err)) << lock << timed_out.err;
    EXPECT_EQ(World(), again) << lock;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
}

// --wait goes with --remove and --recover, and a check that takes no blocking lock is not held
// up by it.
TEST_F(EndToEnd, WaitGoesWithRemoveRecoverAndCheck) {
  WorkedExample();
  ASSERT_EQ(Run().status, 0);
  const RunResult check = RunWith({"--check", "--wait=5"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const RunResult recover = RunWith({"/recover", "/wait:5"});
  EXPECT_EQ(recover.status, 0) << recover.err;
  pid_t holder = Hold(shell_ / ".velquin-lock", std::chrono::milliseconds(800));
  const RunResult removed = RunWith({"--remove", "Algebra", "4", "--WAIT=20"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_TRUE(Holds(removed.out, "Waiting for it to finish, up to 20 seconds.")) << removed.out;
  EXPECT_EQ(Course("Algebra").size(), 12u);
  ::waitpid(holder, nullptr, 0);
  const RunResult wrong = RunWith({"--wait=soon"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_TRUE(Holds(wrong.err, "takes a whole number of seconds")) << wrong.err;
}

// One installer in a tools folder serves a share of packages: --package names the package, a
// relative folder from the folder it is started in; the log and the history name that folder.
TEST_F(EndToEnd, OneInstallerInAToolsFolderInstallsThePackageGiven) {
  WorkedExample();
  const fs::path share = root_ / "Packages" / "Algebra";
  fs::create_directories(share.parent_path());
  fs::rename(package_, share);
  started_from_ = root_ / "Tools";
  fs::create_directories(started_from_);
  fs::rename(share / "module-installer", started_from_ / "module-installer");
  working_folder_ = started_from_;
  const auto before = World();

  const RunResult check = RunWith({"--check", "--package", "../Packages/Algebra"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_TRUE(Holds(check.out, "The package can be installed.")) << check.out;
  EXPECT_EQ(World(), before);

  const fs::path log = root_ / "install.log";
  const RunResult run = RunWith({"--package", "../Packages/Algebra", "--log", log.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
  const std::string history = History();
  EXPECT_TRUE(history.ends_with("\t" + share.string() + "\tAlgebra\tmodule 4\tpages 10-12\tTotalMods 4\n")) << history;
  const std::string text = Slurp(log);
  EXPECT_NE(text.rfind(" installing the package in " + share.string() + ", user ", text.find('\n')), std::string::npos)
      << text;
  EXPECT_TRUE(Holds(text.substr(0, text.find('\n')), ", command line: --package ../Packages/Algebra --log ")) << text;

  // The same package again, by its full name in the slash spelling: already installed.
  const RunResult again = RunWith({"/package:" + share.string()});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Holds(again.err + again.out, "holds module 4 already")) << again.out << again.err;
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
}

// A package folder that holds a link to one installer in a tools folder: started through the
// link, the installer works on the package the link is in, not on the tools folder.
TEST_F(EndToEnd, AnInstallerReachedThroughALinkInstallsThePackageTheLinkIsIn) {
  WorkedExample();
  const fs::path tools = root_ / "Tools";
  fs::create_directories(tools);
  fs::rename(package_ / "module-installer", tools / "module-installer");
  fs::create_symlink(tools / "module-installer", package_ / "module-installer");
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
  EXPECT_TRUE(History().ends_with("\t" + package_.string() + "\tAlgebra\tmodule 4\tpages 10-12\tTotalMods 4\n"))
      << History();
}

// A folder given with --package that is not there, or holds no module list, is said with what to
// give instead; started from another package's folder, the installer still reads the one given,
// and does not tell the person to copy it anywhere.
TEST_F(EndToEnd, APackageFolderGivenThatHoldsNoPackageIsSaid) {
  WorkedExample();
  fs::create_directories(root_ / "Empty");
  working_folder_ = root_;
  const auto before = World();
  struct Case {
    std::vector<std::string> args;
    std::string said;
    bool on_out;  // a check reports on standard output
  } const cases[] = {
      {{"--package", "Missing"},
       "Nothing was installed: the package folder given with --package, \"" + (root_ / "Missing").string() +
           "\", does not exist. Give the folder that holds the package's info.txt",
       false},
      {{"--check", "--package", "Missing"},
       "Nothing was checked: the package folder given with --package, \"" + (root_ / "Missing").string() +
           "\", does not exist.",
       true},
      {{"--package", "Empty"},
       "Nothing was installed: there is no module list, info.txt, in the package folder given with --package, \"" +
           (root_ / "Empty").string() + "\". Give the folder that holds the package's info.txt",
       false},
      {{"--check", "--package=" + (root_ / "Empty").string()},
       "there is no module list, info.txt, in the package folder given with --package, \"" + (root_ / "Empty").string(),
       true},
  };
  for (const Case& c : cases) {
    const RunResult run = RunWith(c.args);
    EXPECT_EQ(run.status, 1) << c.said;
    EXPECT_TRUE(Holds(c.on_out ? run.out : run.err, c.said)) << run.out << run.err;
    EXPECT_FALSE(Holds(run.out + run.err, "not in the folder it was started from")) << run.out << run.err;
    EXPECT_EQ(World(), before) << c.said;
  }
  // --list reads no package: a folder given is no matter to it.
  const RunResult listed = RunWith({"--list", "--package", "Missing"});
  EXPECT_EQ(listed.status, 0) << listed.err;
}

// Root reads root's own registry: with no shell there, the shell's message stays as it is and
// the next line says whose registry is read, on standard error and in the log.
TEST_F(EndToEnd, RootWithoutAShellIsToldWhoseRegistryIsRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root here";
  WorkedExample();
  fs::remove(RegistryFile());
  const fs::path log = root_ / "root.log";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--quiet", "--log", log.string()}, {"--remove", "Algebra", "3", "--log", log.string()}}) {
    fs::remove(log);
    const RunResult run = RunWith(args);
    EXPECT_EQ(run.status, 2) << run.err;
    const std::string said =
        "Shell not detected.  Please download and install the shell before installing any course content.\n"
        "The installer reads the shell from the registry of the user it runs as, here root, whose registry has no "
        "shell: run it as the user who uses the shell";
    EXPECT_EQ(run.err.rfind(said, 0), 0u) << run.err;
    EXPECT_TRUE(Holds(Slurp(log), said)) << Slurp(log);
  }
}

}  // namespace
}  // namespace mi
