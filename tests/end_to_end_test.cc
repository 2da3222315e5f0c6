// The built installer as a user runs it: copied into a package folder and started there with no
// arguments, with its registry file in a temporary home.
#include "end_to_end_fixture.h"

#include <sys/mount.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <algorithm>

namespace mi {
namespace {

using namespace e2e;  // NOLINT: the fixture and its helpers

TEST_F(EndToEnd, WorkedExample) {
  AddPages(disk_, Content("Algebra"), 1, 4, 1, "course");
  AddPages(disk_, Content("Algebra"), 5, 9, 2, "course");
  AddPages(disk_, Content("Algebra"), 10, 12, 3, "course");
  AddPages(disk_, PackageContent(), 1, 3, 4, "package");
  List("Algebra\r\n1\r\n2\r\n3\r\n4\r\n");
  const auto package_before = SnapshotTree(package_.string());

  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
  EXPECT_EQ(run.out,
            "Copying files\n"
            "Renumbering current files\n"
            "  00100003.rtf To 00130003.rtf\n  00100003.txt To 00130003.txt\n"
            "  00110003.rtf To 00140003.rtf\n  00110003.txt To 00140003.txt\n"
            "  00120003.rtf To 00150003.rtf\n  00120003.txt To 00150003.txt\n"
            "Renumbering new files\n"
            "  00010004.rtf To 00100004.rtf\n  00010004.txt To 00100004.txt\n"
            "  00020004.rtf To 00110004.rtf\n  00020004.txt To 00110004.txt\n"
            "  00030004.rtf To 00120004.rtf\n  00030004.txt To 00120004.txt\n"
            "Coping new files\n"
            "Deleting Temp Folder\n"
                "Installed module 4 in the course \"Algebra\" (" + (shell_ / "Algebra").string() +
                "): course pages 10-12, TotalMods \"4\".\n");
  for (const char* folder : {"Content/Images", "Content/Questions", "Repository"}) {
    EXPECT_TRUE(fs::is_directory(shell_ / "Algebra" / folder)) << folder;
  }
  EXPECT_FALSE(fs::exists(shell_ / "Algebra" / "Temp"));
  EXPECT_NE(Registry().find("[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package\\Algebra]\n\"TotalMods\"=\"4\"\n"),
            std::string::npos)
      << Registry();
  EXPECT_NE(Registry().find("\"path\"=\""), std::string::npos);
  EXPECT_EQ(SnapshotTree(package_.string()), package_before);
}

TEST_F(EndToEnd, InsertionAfterTheLastPageAndBeforeTheFirst) {
  AddPages(disk_, Content("Algebra"), 1, 2, 1, "course");
  AddPages(disk_, Content("Algebra"), 3, 4, 2, "course");
  AddPages(disk_, PackageContent(), 1, 2, 3, "package");
  AddPages(disk_, PackageContent(), 3, 3, 5, "package");
  // Module 3 after module 2 (the end of the course); module 5 with nothing before it.
  List("Algebra\n1\n2\n2\n3\nAlgebra\n3\n1\n1\n4\n");
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Algebra"), (Strings{"1/5:package3", "2/1:course1", "3/1:course2", "4/2:course3", "5/2:course4",
                                        "6/3:package1", "7/3:package2"}));
  EXPECT_NE(run.out.find("Renumbering current files\n  00010001.rtf To 00020001.rtf\n"), std::string::npos) << run.out;
}

TEST_F(EndToEnd, PrecedingModuleFoundFurtherDownAndSupportingFiles) {
  AddPages(disk_, Content("Algebra"), 1, 2, 1, "course");
  AddPages(disk_, Content("Algebra"), 3, 4, 2, "course");
  AddPages(disk_, Content("Algebra"), 5, 5, 5, "course");
  AddPages(disk_, PackageContent(), 1, 1, 4, "package");
  Spit(package_ / "Questions" / "q4.xml", "new question");
  Spit(package_ / "Images" / "fig4.png", "image");
  Spit(shell_ / "Algebra" / "Content" / "Questions" / "q4.xml", "old question");
  List("Algebra\n1\n4\n1\n5\n");  // module 4 and 3 have no pages: module 2 precedes
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Algebra"), (Strings{"1/1:course1", "2/1:course2", "3/2:course3", "4/2:course4", "5/4:package1",
                                        "6/5:course5"}));
  EXPECT_EQ(Slurp(shell_ / "Algebra" / "Content" / "Questions" / "q4.xml"), "new question");
  EXPECT_EQ(Slurp(shell_ / "Algebra" / "Content" / "Images" / "fig4.png"), "image");
  EXPECT_EQ(Slurp(package_ / "Questions" / "q4.xml"), "new question");
}

TEST_F(EndToEnd, TwoCoursesAndAPackageWithTwoModulesInARow) {
  AddPages(disk_, Content("Algebra"), 1, 2, 1, "course");
  AddPages(disk_, Content("Algebra"), 3, 3, 2, "course");
  AddPages(disk_, PackageContent(), 1, 3, 4, "package");
  AddPages(disk_, PackageContent(), 4, 5, 5, "package");
  fs::create_directories(shell_ / "Geometry");
  // Windows line breaks, a Windows-1252 course name and no final line break.
  List("Algebra\r\n1\r\n2\r\n3\r\n4\r\nAlgebra\r\n4\r\n4\r\n2\r\n5\r\nG\xE9om\xE9trie\r\n4\r\n2\r\n2\r\n1");
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Algebra"), (Strings{"1/1:course1", "2/1:course2", "3/2:course3", "4/4:package1", "5/4:package2",
                                        "6/4:package3", "7/5:package4", "8/5:package5"}));
  EXPECT_EQ(Course("G\xC3\xA9om\xC3\xA9trie"), (Strings{"1/5:package4", "2/5:package5"}));
  EXPECT_NE(Registry().find("Velquin_Package\\Algebra]\n\"TotalMods\"=\"5\""), std::string::npos) << Registry();
  EXPECT_NE(Registry().find("Velquin_Package\\G\xC3\xA9om\xC3\xA9trie]\n\"TotalMods\"=\"1\""), std::string::npos);
}

TEST_F(EndToEnd, LetterCaseOfThePackageFoldersDoesNotMatter) {
  AddPages(disk_, (package_ / "content").string(), 1, 1, 2, "package");
  Spit(package_ / "QUESTIONS" / "q.xml", "q");
  fs::create_directories(shell_ / "Algebra" / "content");
  List("Algebra\n1\n2\n1\n2\n");
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PageLayout(SnapshotTree((shell_ / "Algebra" / "content").string())), Strings{"1/2:package1"});
  EXPECT_EQ(Slurp(shell_ / "Algebra" / "content" / "Questions" / "q.xml"), "q");
  EXPECT_FALSE(fs::exists(shell_ / "Algebra" / "Content"));
}

TEST_F(EndToEnd, NothingToInstall) {
  for (const char* list : {static_cast<const char*>(nullptr), "", "\r\n\r\n", "\xFF\xFE\r\0\n\0"}) {
    fs::remove(package_ / "info.txt");
    if (list) List(list);
    const auto before = World();
    const RunResult run = Run();
    EXPECT_EQ(run.out, "Copying files\n");
    if (list) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "The module list \"" + (package_ / "info.txt").string() +
                             "\" lists no modules, so there was nothing to install.\n");
    } else {
      // Saved as info.txt.txt, or the installer started alone from a zip file: the person is told.
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("there is no module list, info.txt, in the package folder \"" + package_.string() + "\""),
                std::string::npos)
          << run.err;
    }
    EXPECT_EQ(World(), before);
  }
}

// The registry as the registry editor exports it by default: UTF-16 with a mark and Windows
// line breaks. It is read, and written back the same way.
TEST_F(EndToEnd, ARegistryFileExportedByTheRegistryEditor) {
  AddPages(disk_, PackageContent(), 1, 1, 2, "package");
  fs::create_directories(shell_ / "Algebra");
  List("Algebra\n1\n2\n1\n2\n");
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\r\n"
                     "\"path\"=\"";
  for (char c : shell_.string() + "/") text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  text += "\"\r\n\r\n";
  Spit(RegistryFile(), "\xFF\xFE" + Utf8ToUtf16Le(text));
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Algebra"), Strings{"1/2:package1"});
  const std::string written = Registry();
  ASSERT_EQ(written.substr(0, 2), "\xFF\xFE");
  const std::string back = Utf16ToUtf8(written.substr(2), false);
  EXPECT_EQ(back.rfind(text, 0), 0u) << back;
  EXPECT_NE(back.find("Velquin_Package\\Algebra]\r\n\"TotalMods\"=\"2\"\r\n"), std::string::npos) << back;
}

TEST_F(EndToEnd, MissingShell) {
  AddPages(disk_, PackageContent(), 1, 1, 2, "package");
  List("Algebra\n1\n2\n1\n2\n");
  struct Case {
    const char* name;
    std::function<void()> setup;
  } const cases[] = {
      {"no registry file", [&] { fs::remove(RegistryFile()); }},
      {"empty path", [&] { SetShellPath(""); }},
      {"path not a string",
       [&] {
         Spit(RegistryFile(), "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n\"path\"=dword:00000001\n");
       }},
  };
  for (const auto& c : cases) {
    c.setup();
    const std::string registry_before = Slurp(RegistryFile());
    const RunResult run = Run();
    EXPECT_EQ(run.status, 2) << c.name;
    // Run as root, the installer read root's registry: the next line says so, and whose to read.
    const std::string as_root =
        ::geteuid() != 0 ? "" : "The installer reads the shell from the registry of the user it runs as, here root";
    EXPECT_EQ(run.err.rfind(
                  "Shell not detected.  Please download and install the shell before installing any course content.\n" +
                      as_root, 0),
              0u)
        << c.name << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), ::geteuid() != 0 ? 1 : 2) << c.name << run.err;
    EXPECT_TRUE(fs::is_empty(shell_)) << c.name;
    EXPECT_EQ(Slurp(RegistryFile()), registry_before) << c.name;
  }
  // The path of the shell may be of any length.
  const std::string deep = shell_.string() + "/" + std::string(200, 'd') + "/" + std::string(200, 'e') + "/" +
                           std::string(200, 'f') + "/";
  fs::create_directories(deep);
  SetShellPath(deep);
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PageLayout(SnapshotTree(deep + "Algebra/Content")), Strings{"1/2:package1"});
}

// A shell folder pasted into the registry with its quotation marks, or with a blank after it,
// is said to be the registry value's fault, with the folder to put there; nothing is made or
// changed, by an installation or a check.
TEST_F(EndToEnd, AShellPathWithMarksOrBlanksIsTheRegistryValuesFault) {
  AddPages(disk_, Content("Algebra"), 1, 1, 1, "course");
  AddPages(disk_, PackageContent(), 1, 1, 2, "package");
  List("Algebra\n1\n2\n1\n2\n");
  const std::string folder = shell_.string() + "/";
  struct Case {
    std::string path;
    std::string said;
  } const cases[] = {
      {"\"" + folder + "\"", "holds quotation marks (it reads \"" + folder + "\", quotation marks and all)"},
      {folder + " ", "ends with a blank (it reads \"" + folder + " \")"},
      {" " + folder, "begins with a blank (it reads \" " + folder + "\")"},
  };
  for (const auto& c : cases) {
    SetShellPath(c.path);
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--check"}}) {
      const auto before = World();
      const RunResult run = RunWith(args);
      EXPECT_EQ(run.status, 1) << c.path;
      // An installation's failure says first that nothing was installed; a check's does not.
      EXPECT_EQ(run.err, std::string(args.empty() ? "Nothing was installed. " : "") +
                         "The shell's folder cannot be found: the registry value \"path\" under "
                         "HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package, which names it, " + c.said +
                         ". Put the shell's folder there as it is, with nothing around it, ending in a slash: " + folder +
                         "; then start the installer again. Nothing was changed.\n");
      EXPECT_EQ(World(), before) << c.path;
      EXPECT_FALSE(fs::exists(shell_.string() + "/ Algebra"));
    }
  }
}

TEST_F(EndToEnd, ModuleListErrorsNameTheLineAndChangeNothing) {
  AddPages(disk_, Content("Algebra"), 1, 1, 1, "course");
  AddPages(disk_, PackageContent(), 1, 1, 2, "package");
  struct Case {
    const char* list;
    const char* message;
  } const cases[] = {
      {"Algebra\n1\n2\n1\n2\nAlgebra\n1\n2\n",
       "Nothing was installed. Could not use the module list \"PKG/info.txt\": the record that starts on line 6 is cut short: it has 3 of "
       "its 5 lines.\n"},
      {"Algebra\n1\n2\none\n2\n",
       "Nothing was installed. Could not use the module list \"PKG/info.txt\": line 4 (the number of pages of the module) should hold a "
       "number of pages from 1 to 9999, but it holds \"one\".\n"},
      {"Algebra\n1\n2\n1\n2\n../Algebra\n1\n2\n1\n2\n",
       "Nothing was installed. Could not install into the course \"../Algebra\": the course name holds the character /, which a folder "
       "name cannot hold (the record on line 6 of the module list PKG/info.txt).\n"},
  };
  for (const auto& c : cases) {
    List(c.list);
    const auto before = SnapshotTree(shell_.string());
    const std::string registry_before = Registry();
    const RunResult run = Run();
    EXPECT_EQ(run.status, 1) << c.list;
    std::string expected = c.message;
    for (size_t at; (at = expected.find("PKG")) != std::string::npos;) expected.replace(at, 3, package_.string());
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(SnapshotTree(shell_.string()), before);
    EXPECT_EQ(Registry(), registry_before);
  }
}

TEST_F(EndToEnd, AFailureIsReportedWithTheSystemsReason) {
  AddPages(disk_, Content("Algebra"), 1, 1, 1, "course");
  AddPages(disk_, PackageContent(), 1, 1, 2, "package");
  // A file stands where the course's Repository folder belongs.
  Spit(shell_ / "Algebra" / "Repository", "in the way");
  List("Algebra\n1\n2\n1\n2\n");
  RunResult run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Nothing was installed: the record on line 1 of the module list (course \"Algebra\") cannot be "
                     "installed. Could not create the folder \"" + (shell_ / "Algebra").string() + "/Repository\": a file of that name is where the folder belongs: move or rename that file.\n");
  EXPECT_EQ(Registry().find("TotalMods"), std::string::npos);

}

TEST_F(EndToEnd, AnotherInstallationInProgress) {
  AddPages(disk_, Content("Algebra"), 1, 2, 2, "course");
  AddPages(disk_, PackageContent(), 1, 1, 3, "package");
  List("Algebra\n1\n2\n1\n3\n");
  fs::create_directories(root_ / "state" / "velquin");
  const int lock = ::open((root_ / "state" / "velquin" / "lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const auto before = World();
  const RunResult busy = Run();
  EXPECT_EQ(busy.status, 75);  // EX_TEMPFAIL: deployment tools try again later
  // Who holds it: this test's own process.
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(busy.err.rfind("Another installation of course modules is in progress (user " + std::string(me->pw_name) +
                               ", process " + std::to_string(::getpid()) + ", since 20", 0), 0u) << busy.err;
  EXPECT_TRUE(SaysBusy(busy.err)) << busy.err;
  EXPECT_EQ(World(), before);
  ::close(lock);
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Algebra"), (Strings{"1/2:course1", "2/2:course2", "3/3:package1"}));
}

TEST_F(EndToEnd, TwoInstallersStartedTogetherNeverInterleave) {
  LargeCourse(20, 50, 50);
  for (int round = 0; round < 3; ++round) {
    LargeCourse(20, 50, 50);
    const pid_t a = Start("a");
    const pid_t b = Start("b");
    const RunResult first = Wait(a, "a"), second = Wait(b, "b");
    int installed = 0;
    for (const RunResult* run : {&first, &second}) {
      if (run->status == 0) {
        // The second to finish finds the module installed already, and skips it.
        if (run->err.find("holds module 21 already, as the package has it") == std::string::npos) ++installed;
      } else {
        EXPECT_EQ(run->status, 75);
        EXPECT_TRUE(SaysBusy(run->err)) << run->err;
      }
    }
    EXPECT_EQ(installed, 1) << "round " << round;
    EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(20, 50, 50, 1)) << "round " << round;
  }
}

TEST_F(EndToEnd, KilledAtAnyPointThenStartedAgainInstallsExactlyOnce) {
  const int kModules = 40, kPerModule = 50, kNew = 100;
  // How long a whole run takes here, to stop the others along the way.
  LargeCourse(kModules, kPerModule, kNew);
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Run().status, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(Course("Algebra"), LargeCourseInstalled(kModules, kPerModule, kNew, 1));
  int interrupted = 0;
  for (int tenth = 0; tenth <= 10; ++tenth) {
    LargeCourse(kModules, kPerModule, kNew);
    const pid_t pid = Start();
    std::this_thread::sleep_for(whole * tenth / 10);
    ::kill(pid, SIGKILL);
    Wait(pid);
    const bool journal = fs::exists(shell_ / ".velquin-journal" / "journal");
    if (journal) ++interrupted;
    // Unless it had finished, the next start undoes what it did and installs the package.
    if (journal || Course("Algebra") != LargeCourseInstalled(kModules, kPerModule, kNew, 1)) {
      const RunResult again = Run();
      EXPECT_EQ(again.status, 0) << again.err;
      // It says what it did first.
      // (What it puts back is shown between the heading and its last line.)
      const bool said = again.out.rfind("Copying files\nUndoing a stopped run\n", 0) == 0 &&
                        again.out.find("  Its changes to Algebra were put back\nCopying files\nRenumbering current "
                                       "files\n") != std::string::npos;
      EXPECT_EQ(said, journal) << again.out.substr(0, 200);
    } else if (fs::exists(root_ / "state" / "velquin" / "journal" / "plan") || fs::exists(shell_ / ".velquin-journal")) {
      // Stopped after the installation was complete, while it tidied up: the next start tidies
      // up and changes nothing else.
      const std::string list = Slurp(package_ / "info.txt");
      List("");
      EXPECT_EQ(Run().status, 0);
      List(list);
    }
    EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(kModules, kPerModule, kNew, 1)) << "stopped at " << tenth << "/10";
    EXPECT_FALSE(fs::exists(root_ / "state" / "velquin" / "journal" / "plan"));
    EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal"));
    EXPECT_FALSE(fs::exists(shell_ / "Algebra" / "Temp"));
  }
  std::cout << "stopped in the middle of its changes " << interrupted << " times of 11\n";
}

// The last line of a text file, without its line end.
std::string LastLine(const std::string& text) {
  const size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
  const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// Ctrl-C, a closed terminal or a plain kill at any moment of a large installation: the program
// puts back every change before it ends, says so, logs it and ends with 128 + the signal; or
// it had finished, and the course is installed.
TEST_F(EndToEnd, AStopAtAnyMomentPutsEverythingBackBeforeTheProgramEnds) {
  const int kModules = 40, kPerModule = 50, kNew = 100;
  LargeCourse(kModules, kPerModule, kNew);
  const auto before = Course("Algebra");
  const std::string registry_before = Registry();
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Run().status, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  const fs::path log = root_ / "install.log";
  int put_back = 0, rounds = 0;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (int eighth = 0; eighth <= 8; ++eighth, ++rounds) {
      LargeCourse(kModules, kPerModule, kNew);
      Spit(RegistryFile(), registry_before);
      fs::remove(log);
      args_ = {"--log", log.string()};
      const pid_t pid = Start();
      args_.clear();
      // From the moment it has started (a signal before its first instruction ends any program,
      // with nothing changed).
      for (int i = 0; i < 4000 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::microseconds(250));
      std::this_thread::sleep_for(whole * eighth / 8);
      ::kill(pid, signal_number);
      const RunResult run = Wait(pid);
      const std::string where = std::string(strsignal(signal_number)) + " at " + std::to_string(eighth) + "/8";
      EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal")) << where;
      EXPECT_FALSE(fs::exists(StateFolder() / "journal" / "plan")) << where;
      if (run.status == 0) {
        EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(kModules, kPerModule, kNew, 1)) << where;
        EXPECT_TRUE(LastLine(Slurp(log)).ends_with(" installed, exit status 0")) << where << Slurp(log);
        continue;
      }
      EXPECT_EQ(run.status, 128 + signal_number) << where << run.err;
      EXPECT_EQ(Course("Algebra"), before) << where;
      EXPECT_EQ(Registry(), registry_before) << where;
      EXPECT_TRUE(run.err == "Stopped: every change was put back.\n" || run.err == "Stopped: nothing was installed.\n")
          << where << run.err;
      EXPECT_TRUE(LastLine(Slurp(log)).ends_with(" stopped: every change was put back, exit status " +
                                                 std::to_string(128 + signal_number)))
          << where << Slurp(log);
      if (run.err == "Stopped: every change was put back.\n") {
        ++put_back;
        EXPECT_NE(run.out.find("\nPutting back the changes\n"), std::string::npos) << where;
        EXPECT_TRUE(LastLine(History()).ends_with("\tstopped: every change was put back")) << where << History();
      }
    }
  }
  EXPECT_GT(put_back, 0);
  std::cout << "stopped in the middle of its changes " << put_back << " times of " << rounds << "\n";
}

// Ctrl-C pressed again and again while the changes are put back stops nothing more.
TEST_F(EndToEnd, CtrlCWhileItPutsBackDoesNotStopThePuttingBack) {
  const int kModules = 40, kPerModule = 50, kNew = 100;
  LargeCourse(kModules, kPerModule, kNew);
  const auto before = Course("Algebra");
  int put_back = 0;
  for (int attempt = 0; attempt < 20 && put_back < 3; ++attempt) {
    LargeCourse(kModules, kPerModule, kNew);
    const pid_t pid = Start();
    for (int i = 0; i < 4000 && !fs::exists(shell_ / ".velquin-journal" / "journal"); ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 200; ++i) {
      if (::kill(pid, SIGINT) != 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const RunResult run = Wait(pid);
    if (run.status == 0) continue;  // finished before the first one
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(Course("Algebra"), before);
    EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal"));
    if (run.err == "Stopped: every change was put back.\n") ++put_back;
  }
  EXPECT_GT(put_back, 0) << "no run was stopped in the middle of its changes";
}

// After a run that was killed, a check names it and changes nothing; --recover puts it back,
// says what it put back, and installs nothing.
TEST_F(EndToEnd, RecoverPutsBackAStoppedRunAndInstallsNothing) {
  const int kModules = 40, kPerModule = 50, kNew = 100;
  LargeCourse(kModules, kPerModule, kNew);
  const auto before = Course("Algebra");
  const std::string registry_before = Registry();
  ASSERT_TRUE(KillInTheMiddle(
      [&] {
        LargeCourse(kModules, kPerModule, kNew);
        Spit(RegistryFile(), registry_before);
      },
      std::chrono::milliseconds(5)))
      << "could not stop a run in the middle";
  const auto stopped_world = World();
  const RunResult check = RunWith({"--check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("(the installation of the package in \"" + package_.string() + "\" into Algebra, begun 20"),
            std::string::npos) << check.out;
  EXPECT_NE(check.out.find("Start the installer with --recover to put it back"), std::string::npos) << check.out;
  EXPECT_EQ(World(), stopped_world);

  const RunResult recover = RunWith({"--recover"});
  EXPECT_EQ(recover.status, 0) << recover.err;
  EXPECT_NE(recover.err.find("Put back the installation of the package in \"" + package_.string() +
                             "\" into Algebra, begun 20"), std::string::npos) << recover.err;
  EXPECT_NE(recover.err.find("Nothing was installed."), std::string::npos) << recover.err;
  EXPECT_EQ(Course("Algebra"), before);
  EXPECT_EQ(Registry(), registry_before);
  EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal"));
  EXPECT_FALSE(fs::exists(StateFolder() / "journal" / "plan"));
  EXPECT_TRUE(LastLine(History()).ends_with("put back an interrupted installation of " + package_.string() +
                                           " into Algebra")) << History();

  const RunResult again = RunWith({"--recover"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "There was no stopped installation to put back.\n");
  EXPECT_EQ(Course("Algebra"), before);
}

// A check changes nothing, not even a lock file that an installer left or never made.
TEST_F(EndToEnd, ACheckLeavesLockFilesAsTheyAre) {
  WorkedExample();
  fs::create_directories(StateFolder());
  const RunResult without = RunWith({"--check"});
  EXPECT_EQ(without.status, 0) << without.out;
  EXPECT_FALSE(fs::exists(shell_ / ".velquin-lock"));
  EXPECT_FALSE(fs::exists(StateFolder() / "lock"));
  Spit(shell_ / ".velquin-lock", "");
  const RunResult stale = RunWith({"--check"});
  EXPECT_EQ(stale.status, 0) << stale.out;
  EXPECT_TRUE(fs::exists(shell_ / ".velquin-lock"));
  // A pipe or a link planted at the lock's name is neither waited on nor followed.
  fs::remove(shell_ / ".velquin-lock");
  ASSERT_EQ(::mkfifo((shell_ / ".velquin-lock").c_str(), 0666), 0);
  const RunResult pipe = RunWith({"--check"});
  EXPECT_EQ(pipe.status, 1);
  EXPECT_NE(pipe.out.find("is in the lock file's place; remove it, then try again"), std::string::npos) << pipe.out;
  fs::remove(shell_ / ".velquin-lock");
  fs::create_symlink(root_ / "elsewhere", shell_ / ".velquin-lock");
  Spit(root_ / "elsewhere", "not the installer's");
  EXPECT_EQ(RunWith({"--check"}).status, 1);
  EXPECT_EQ(Slurp(root_ / "elsewhere"), "not the installer's");
}

// An installation meets a pipe, a link to a missing file or a link to someone's file planted at
// the name of either lock: it neither waits, nor creates or changes anything through the link;
// it says what is in the way and changes nothing.
TEST_F(EndToEnd, AnInstallationNeverFollowsOrWaitsOnWhatIsPlantedAtALock) {
  WorkedExample();
  fs::create_directories(StateFolder());
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  Spit(outside / "theirs.txt", "not the installer's");
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
  } const cases[] = {
      {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
      {"a link to a missing file", [&](const fs::path& at) { fs::create_symlink(outside / "made.txt", at); }},
      {"a link to a file", [&](const fs::path& at) { fs::create_symlink(outside / "theirs.txt", at); }},
  };
  for (const fs::path& lock : {shell_ / ".velquin-lock", StateFolder() / "lock"}) {
    for (const Case& c : cases) {
      fs::remove(lock);  // the user's lock file stays between runs
      c.plant(lock);
      const auto before = World();
      const RunResult run = Run();
      EXPECT_EQ(run.status, 1) << c.what << " at " << lock << ": " << run.err;
      EXPECT_NE(run.err.find("is in the lock file's place; remove it, then try again"), std::string::npos)
          << c.what << ": " << run.err;
      EXPECT_EQ(World(), before) << c.what << " at " << lock;
      EXPECT_FALSE(fs::exists(outside / "made.txt")) << c.what << " at " << lock;
      EXPECT_EQ(Slurp(outside / "theirs.txt"), "not the installer's") << c.what << " at " << lock;
      fs::remove(lock);
    }
  }
  EXPECT_EQ(Run().status, 0);
}

// A link put at the history's name (as a shared or root-run HOME can have) is not written
// through: the installation goes on, says that its line could not be added, and the file the
// link names keeps its content.
TEST_F(EndToEnd, AHistoryThatIsALinkIsNotWrittenThrough) {
  WorkedExample();
  fs::create_directories(StateFolder());
  Spit(root_ / "theirs.txt", "theirs\n");
  fs::create_symlink(root_ / "theirs.txt", StateFolder() / "history.log");
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Warning: the installation's line could not be added to the history"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("it is not an ordinary file"), std::string::npos) << run.err;
  EXPECT_EQ(Slurp(root_ / "theirs.txt"), "theirs\n");
  EXPECT_TRUE(fs::is_symlink(StateFolder() / "history.log"));
}

// A downloaded package whose page, image or question file is a link (to a private file, to a
// private folder, to /etc/passwd) or a pipe: the check and the installation refuse it, naming
// it, and nothing is read through it or changes.
TEST_F(EndToEnd, APackageEntryThatIsALinkOrAPipeIsRefused) {
  WorkedExample();
  Spit(root_ / "private" / "token.txt", "secret");
  struct Case {
    fs::path at;
    std::function<void(const fs::path&)> plant;
  } const cases[] = {
      {package_ / "Content" / "00030004.txt",
       [&](const fs::path& at) { fs::remove(at); fs::create_symlink(root_ / "private" / "token.txt", at); }},
      {package_ / "Images" / "secrets", [&](const fs::path& at) { fs::create_symlink(root_ / "private", at); }},
      {package_ / "Questions" / "passwd.xml", [](const fs::path& at) { fs::create_symlink("/etc/passwd", at); }},
      {package_ / "Questions" / "q.xml", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    fs::create_directories(c.at.parent_path());
    const std::string kept = fs::is_regular_file(c.at) ? Slurp(c.at) : "";
    c.plant(c.at);
    const auto before = World();
    const RunResult check = RunWith({"--check"});
    EXPECT_EQ(check.status, 1) << c.at;
    EXPECT_NE(check.out.find("The package would be refused: the package holds \"" + c.at.string() + "\", which is a link"),
              std::string::npos) << check.out;
    const RunResult run = Run();
    EXPECT_EQ(run.status, 1) << c.at;
    EXPECT_NE(run.err.find("Nothing was installed: the package holds \"" + c.at.string() + "\", which is a link"),
              std::string::npos) << run.err;
    EXPECT_EQ(World(), before) << c.at;
    fs::remove(c.at);
    if (!kept.empty()) Spit(c.at, kept);
  }
  EXPECT_EQ(Slurp(root_ / "private" / "token.txt"), "secret");
  EXPECT_EQ(Run().status, 0);
}

// A course folder, a folder in it or a file in them that is a link (planted by someone who can
// write the shared shell folder) is refused, named, before anything changes: nothing is written
// or read where the link leads.
TEST_F(EndToEnd, ALinkInTheCourseIsRefusedAndNeverFollowed) {
  WorkedExample();
  Spit(package_ / "Questions" / "q.xml", "the package's question");
  const fs::path outside = root_ / "outside";
  Spit(outside / "token.txt", "secret");
  const fs::path course = shell_ / "Algebra";
  // Moves what is at `at` outside and puts a link to it in its place; and back.
  auto link_out = [&](const fs::path& at) {
    fs::rename(at, outside / at.filename());
    fs::create_symlink(outside / at.filename(), at);
  };
  auto link_back = [&](const fs::path& at) {
    fs::remove(at);
    fs::rename(outside / at.filename(), at);
  };
  auto link_token = [&](const fs::path& at) {
    fs::rename(at, root_ / "kept");
    fs::create_symlink(outside / "token.txt", at);
  };
  auto token_back = [&](const fs::path& at) {
    fs::remove(at);
    fs::rename(root_ / "kept", at);
  };
  fs::create_directories(course / "Content" / "Questions");
  Spit(course / "Content" / "Questions" / "q.xml", "the course's question");
  struct Case {
    fs::path at;
    std::function<void(const fs::path&)> plant, undo;
  } const cases[] = {
      {course, link_out, link_back},
      {course / "Content", link_out, link_back},
      {course / "Content" / "Questions", link_out, link_back},
      {course / "Content" / "00050002.txt", link_token, token_back},
      {course / "Content" / "Questions" / "q.xml", link_token, token_back},
  };
  for (const Case& c : cases) {
    c.plant(c.at);
    const auto before = World();
    const auto outside_before = SnapshotTree(outside.string());
    const RunResult check = RunWith({"--check"});
    EXPECT_EQ(check.status, 1) << c.at;
    EXPECT_NE(check.out.find("\"" + c.at.string() + "\": it is a link"), std::string::npos) << check.out;
    const RunResult run = Run();
    EXPECT_EQ(run.status, 1) << c.at;
    EXPECT_NE(run.err.find("Nothing was installed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\"" + c.at.string() + "\": it is a link"), std::string::npos) << run.err;
    EXPECT_EQ(World(), before) << c.at;
    EXPECT_EQ(SnapshotTree(outside.string()), outside_before) << c.at;
    c.undo(c.at);
  }
  EXPECT_EQ(Slurp(outside / "token.txt"), "secret");
  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
}

// Names from a package or a course reach the terminal, the log and the history as text: a
// package name with a control character is refused, named with the character shown as its
// number; a course page's name with one is renamed as any other and shown the same way.
TEST_F(EndToEnd, ControlCharactersInNamesAreShownAsText) {
  WorkedExample();
  const fs::path log = root_ / "run.log";
  const fs::path forged = package_ / "Content" / "00020004\ninstalled, exit status 0.txt";
  Spit(forged, "forged");
  const RunResult refused = RunWith({"--log", log.string()});
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("00020004\\x0Ainstalled, exit status 0.txt\", whose name holds a control character"),
            std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
  EXPECT_EQ(Slurp(log).find("\ninstalled, exit status 0"), std::string::npos) << Slurp(log);
  fs::remove(forged);

  const fs::path content = shell_ / "Algebra" / "Content";
  fs::rename(content / "00100003.rtf", content / "00100003\x1B[2K\t.rtf");
  const RunResult run = RunWith({"--log", log.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(content / "00130003\x1B[2K\t.rtf"));
  for (const std::string& text : {run.out, run.err, Slurp(log), History()}) {
    EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
    EXPECT_EQ(text.find("\t.rtf"), std::string::npos) << text;
  }
  EXPECT_NE(run.out.find("00100003\\x1B[2K\\x09.rtf To 00130003\\x1B[2K\\x09.rtf"), std::string::npos) << run.out;
}

// A shell folder shared by a group (group-writable, set-group-ID, as on a classroom PC): under
// the usual umask 022, what the installer makes in it takes the folder's group permissions, so
// that the others can go on with the course and finish a stopped run. Run as root, what it makes
// belongs to the folder's owner and group, as if the owner had made it.
TEST_F(EndToEnd, FoldersAndFilesMadeInASharedShellFolderAreTheGroups) {
  WorkedExample();
  List("Algebra\r\n1\r\n2\r\n3\r\n4\r\nGeometry\r\n1\r\n0\r\n3\r\n1\r\n");
  Spit(package_ / "Questions" / "q.xml", "question");
  const bool root = ::geteuid() == 0;
  constexpr uid_t kTeacher = 4321;
  constexpr gid_t kClass = 4322;
  if (root) {
    // Root copies into the teacher's course what the teacher may read.
    ::chmod(root_.c_str(), 0755);
    for (const auto& entry : fs::recursive_directory_iterator(shell_)) {
      ASSERT_EQ(::lchown(entry.path().c_str(), kTeacher, kClass), 0);
    }
    ASSERT_EQ(::chown(shell_.c_str(), kTeacher, kClass), 0);
  }
  for (const fs::path& folder : {shell_, shell_ / "Algebra", shell_ / "Algebra" / "Content"}) {
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
  }
  const mode_t umask_before = ::umask(022);
  const RunResult run = Run();
  ::umask(umask_before);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Geometry").size(), 3u);
  for (const fs::path& folder : {shell_ / "Geometry", shell_ / "Geometry" / "Content",
                                 shell_ / "Algebra" / "Content" / "Questions"}) {
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0070, 0070u) << folder << " is " << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(st.st_mode & 0002, 0u) << folder;
    EXPECT_NE(st.st_mode & S_ISGID, 0u) << folder;
    if (root) {
      EXPECT_EQ(st.st_uid, kTeacher) << folder;
      EXPECT_EQ(st.st_gid, kClass) << folder;
    }
  }
  if (!root) {
    std::cout << "not root here: who owns what root makes in a course is not tried\n";
    return;
  }
  for (const fs::path& file : {shell_ / "Algebra" / "Content" / "00100004.rtf", shell_ / "Geometry" / "Content" / "00010004.txt",
                               shell_ / "Algebra" / "Content" / "Questions" / "q.xml"}) {
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_uid, kTeacher) << file;
    EXPECT_EQ(st.st_gid, kClass) << file;
  }
}

// Root started with another user's HOME (as `sudo -E` leaves it) would write that user's
// registry file and history as root: it is refused, saying whose they are.
TEST_F(EndToEnd, RootWithAnotherUsersHomeIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root here: root with a user's HOME is not tried";
  WorkedExample();
  const auto before = World();
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "config")) {
    ASSERT_EQ(::lchown(entry.path().c_str(), 4321, 4321), 0);
  }
  ASSERT_EQ(::chown((root_ / "config").c_str(), 4321, 4321), 0);
  const RunResult run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the installer runs as root, but \"" + RegistryFile().string() + "\" belongs to user 4321"),
            std::string::npos) << run.err;
  EXPECT_EQ(World(), before);
  EXPECT_FALSE(fs::exists(root_ / "state"));
}

// A course named in another letter case than its folder is found (as Windows finds it), and the
// report shows the folder as it is spelt on disk, the one the person will find.
TEST_F(EndToEnd, ACourseInAnotherLetterCaseIsShownAsItsFolderIsSpelt) {
  WorkedExample();
  List("ALGEBRA\r\n1\r\n2\r\n3\r\n4\r\n");
  const RunResult check = RunWith({"--check"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("Line 1, course \"ALGEBRA\":\n  course folder: " + (shell_ / "Algebra").string() + "\n"),
            std::string::npos) << check.out;
  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
}

// A check's verdict is the installation's: a read-only image that the package's would replace
// refuses both, with the same reason, and nothing changes.
TEST_F(EndToEnd, AReadOnlyFileThePackageWouldReplaceRefusesTheCheckAsTheInstallation) {
  WorkedExample();
  Spit(package_ / "Images" / "fig.png", "new");
  const fs::path image = shell_ / "Algebra" / "Content" / "Images" / "fig.png";
  Spit(image, "old");
  ::chmod(image.c_str(), 0444);
  const std::string reason = "Could not copy to \"" + image.string() + "\": the file is read-only.";
  const auto before = World();
  const RunResult check = RunWith({"--check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("The package would be refused: "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find(reason), std::string::npos) << check.out;
  const RunResult run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  EXPECT_EQ(World(), before);
}

// A module's whole life in the worked example's course: installed, installed again (skipped),
// changed in the package (refused, then replaced), removed (the course exactly as it was), and
// removed again (refused); --list before and after.
TEST_F(EndToEnd, AModuleIsInstalledOnceReplacedAndRemoved) {
  WorkedExample();
  // The course's page files and their content (the folders an installation makes stay).
  auto pages = [&] {
    auto files = SnapshotTree(Content("Algebra"));
    std::erase_if(files, [](const auto& entry) { return entry.first.ends_with("\\"); });
    return files;
  };
  const auto original = pages();
  const std::string course = "Course \"Algebra\" (" + (shell_ / "Algebra").string() + "), TotalMods ";
  const RunResult listed = RunWith({"--list"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, course + "not set:\n"
                        "  module 1: pages 1-4 (4 pages)\n"
                        "  module 2: pages 5-9 (5 pages)\n"
                        "  module 3: pages 10-12 (3 pages)\n");
  ASSERT_EQ(Run().status, 0);
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);

  // Started again, as a logon script would: nothing changes, and it says so.
  const auto installed = World();
  const auto installed_shell = SnapshotTree(shell_.string());
  const RunResult again = Run();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "The course \"Algebra\" holds module 4 already, as the package has it (pages 10-12, TotalMods "
                       "\"4\"): the record on line 1 of the module list was skipped. Nothing was changed.\n");
  EXPECT_EQ(World(), installed);

  // A changed module 4, of four pages: refused, naming the option that replaces it.
  AddPages(disk_, PackageContent(), 2, 2, 4, "better");
  AddPages(disk_, PackageContent(), 4, 4, 4, "package");
  List("Algebra\r\n1\r\n2\r\n4\r\n4\r\n");
  const RunResult refused = Run();
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("holds module 4 already, as pages 10-12, and those pages differ from the package's. A "
                             "module is installed once: to replace it with the package's, start the installer with "
                             "--replace."), std::string::npos) << refused.err;
  EXPECT_EQ(SnapshotTree(shell_.string()), installed_shell);
  const RunResult replaced = RunWith({"--replace"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(Course("Algebra"),
            (Strings{"1/1:course1", "2/1:course2", "3/1:course3", "4/1:course4", "5/2:course5", "6/2:course6",
                     "7/2:course7", "8/2:course8", "9/2:course9", "10/4:package1", "11/4:better2", "12/4:package3",
                     "13/4:package4", "14/3:course10", "15/3:course11", "16/3:course12"}));
  EXPECT_EQ(RunWith({"--list", "Algebra"}).out, course + "\"4\":\n"
                                                 "  module 1: pages 1-4 (4 pages)\n"
                                                 "  module 2: pages 5-9 (5 pages)\n"
                                                 "  module 4: pages 10-13 (4 pages)\n"
                                                 "  module 3: pages 14-16 (3 pages)\n");

  // Removed: the course is exactly as it was before the module came.
  const RunResult removed = RunWith({"--remove", "Algebra", "4"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.err, "Removed module 4 (pages 10-13) from the course \"Algebra\"; the 3 pages after it moved "
                         "down; TotalMods is now \"3\". Its question and image files stay, as other modules may use "
                         "them.\n");
  EXPECT_EQ(pages(), original);
  EXPECT_EQ(RunWith({"--list"}).out, course + "\"3\":\n"
                                      "  module 1: pages 1-4 (4 pages)\n"
                                      "  module 2: pages 5-9 (5 pages)\n"
                                      "  module 3: pages 10-12 (3 pages)\n");
  const std::string history = History();
  EXPECT_NE(history.find("\tAlgebra\tmodule 4\tpages 10-13\tTotalMods 4\treplaced its pages 10-12\n"), std::string::npos)
      << history;
  EXPECT_NE(history.find("\tAlgebra\tremoved module 4\tpages 10-13\tTotalMods 3\n"), std::string::npos) << history;

  const RunResult gone = RunWith({"/REMOVE", "Algebra", "4"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "Nothing was removed: the course \"Algebra\" holds no page of module 4, so there is nothing to "
                      "remove (--list shows the modules it holds).\n");
  EXPECT_EQ(pages(), original);
}

// A listing marks what is wrong with a course's numbering: a gap, and a number held twice.
TEST_F(EndToEnd, AListingMarksGapsAndDoubledNumbers) {
  AddPages(disk_, Content("Algebra"), 1, 3, 1, "course");
  AddPages(disk_, Content("Algebra"), 6, 7, 2, "course");
  AddPages(disk_, Content("Algebra"), 7, 7, 5, "stray");
  AddPages(disk_, Content("Geometry"), 1, 1, 1, "course");
  fs::create_directories(shell_ / "Empty");
  const RunResult run = RunWith({"--list"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Course \"Algebra\" (" + (shell_ / "Algebra").string() + "), TotalMods not set:\n"
                     "  module 1: pages 1-3 (3 pages)\n"
                     "  (no pages 4-5: a gap in the numbering)\n"
                     "  module 2: pages 6-7 (2 pages)\n"
                     "  (page 7 is held more than once: 00070002.rtf, 00070005.rtf)\n"
                     "Course \"Empty\" (" + (shell_ / "Empty").string() + "), TotalMods not set:\n"
                     "  no pages\n"
                     "Course \"Geometry\" (" + (shell_ / "Geometry").string() + "), TotalMods not set:\n"
                     "  module 1: page 1 (1 page)\n");
  const RunResult missing = RunWith({"--list", "Algebr"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("There is no course \"Algebr\""), std::string::npos) << missing.out;
}

// The notes of a check: a course folder that will be created, and a preceding module that is
// not in the course.
TEST_F(EndToEnd, ACheckNotesANewCourseAndAMissingPrecedingModule) {
  WorkedExample();
  List("Algebra\r\n1\r\n7\r\n3\r\n4\r\nAlgebr\r\n1\r\n2\r\n3\r\n4\r\n");
  const RunResult check = RunWith({"--check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("  note: module 7 is not in the course, so the new module goes after module 3 instead\n"),
            std::string::npos) << check.out;
  EXPECT_NE(check.out.find("  note: the course folder " + (shell_ / "Algebr").string() +
                           " does not exist yet and will be created\n"), std::string::npos) << check.out;
}

TEST_F(EndToEnd, ADiskThatFillsUpLeavesTheCourseAsItWas) {
  if (::mount("tmpfs", shell_.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  }
  mounted_ = true;
  AddPages(disk_, Content("Algebra"), 1, 2, 1, "course");
  AddPages(disk_, Content("Algebra"), 3, 4, 2, "course");
  AddPages(disk_, Content("Algebra"), 5, 6, 3, "course");
  for (int page = 1; page <= 3; ++page) {
    const std::string stem = PackageContent() + "/000" + std::to_string(page) + "0004";
    Spit(stem + ".rtf", std::string(400 * 1024, 'x'));
    Spit(stem + ".txt", "notes");
  }
  List("Algebra\n1\n2\n3\n4\n");
  const auto before = World();
  const RunResult run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Nothing was installed, and every change was put back. Could not copy to"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  EXPECT_EQ(World(), before);
}

// Two users whose shells share one folder (a classroom PC, a network drive): their installers
// take turns on its courses, each of them whole.
TEST_F(EndToEnd, TwoUsersOnOneShellFolderNeverInterleave) {
  const int kModules = 40, kPerModule = 100, kNew = 20;
  SetShellPath(shell_.string() + "/", "b");
  int both = 0, rounds = 0;
  for (int round = 0; round < 6; ++round, ++rounds) {
    LargeCourse(kModules, kPerModule, kNew);
    const pid_t a = Start("a");
    std::this_thread::sleep_for(std::chrono::milliseconds(round * 10));
    const pid_t b = Start("b", "b");
    const RunResult first = Wait(a, "a"), second = Wait(b, "b");
    int installed = 0, skipped = 0;
    for (const RunResult* run : {&first, &second}) {
      if (run->status == 0) {
        ++installed;
      } else if (run->status == 1) {
        // After the other user's installation: the module is in the course, but this user's own
        // registry has no TotalMods for it, so it is not installed for this user.
        EXPECT_NE(run->err.find("holds module 41 already, as pages 201-220, but its TotalMods is not set, not \"41\""),
                  std::string::npos) << run->err;
        ++skipped;
      } else {
        EXPECT_EQ(run->status, 75) << run->err;
        EXPECT_TRUE(SaysBusy(run->err)) << run->err;
      }
    }
    if (skipped == 1) ++both;
    EXPECT_EQ(installed, 1) << "round " << round;
    EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(kModules, kPerModule, kNew, 1)) << "round " << round;
    EXPECT_FALSE(fs::exists(shell_ / ".velquin-lock")) << "round " << round;
  }
  std::cout << rounds << " rounds, " << both << " with the second finding the module in the course already\n";
}

// A person in a package folder starts an installer that lies elsewhere (a copy kept in a tools
// folder, typed as a path): the message says that the installer reads the package beside itself,
// names the folder the person is in, and says what to do; the check says the same.
TEST_F(EndToEnd, StartedFromAPackageFolderThatIsNotItsOwn) {
  WorkedExample();
  started_from_ = root_ / "Tools";
  fs::create_directories(started_from_);
  fs::copy_file(package_ / "module-installer", started_from_ / "module-installer");
  working_folder_ = package_;
  const std::string advice = "The installer reads the package in its own folder, not in the folder it was started "
                             "from, \"" + package_.string() + "\", which holds a module list: copy the installer into \"" +
                             package_.string() + "\" and start that copy";
  const RunResult run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("Nothing was installed: there is no module list, info.txt, beside the installer in \"" +
                              started_from_.string() + "\". ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(advice), std::string::npos) << run.err;
  const RunResult check = RunWith({"--check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(advice), std::string::npos) << check.out;
  // Started in its own folder, or in one without a module list, it says only what is missing.
  for (const fs::path& folder : {fs::path(started_from_), root_}) {
    working_folder_ = folder;
    const RunResult plain = Run();
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err.find("not in the folder it was started from"), std::string::npos) << plain.err;
    EXPECT_NE(plain.err.find("it has to be started next to it"), std::string::npos) << plain.err;
  }
  started_from_.clear();
  working_folder_.clear();
  EXPECT_EQ(Course("Algebra"), (Strings{"1/1:course1", "2/1:course2", "3/1:course3", "4/1:course4", "5/2:course5",
                                        "6/2:course6", "7/2:course7", "8/2:course8", "9/2:course9", "10/3:course10",
                                        "11/3:course11", "12/3:course12"}));
}

// A stopped run of one user is put back by another user's installer; the first user's next
// start puts back that user's registry values.
TEST_F(EndToEnd, AnotherUserPutsBackAStoppedRun) {
  const int kModules = 40, kPerModule = 50, kNew = 100;
  SetShellPath(shell_.string() + "/", "b");
  LargeCourse(kModules, kPerModule, kNew);
  const auto before = Course("Algebra");
  const std::string registry_before = Registry();
  // Stopped once its journal beside the courses is there.
  ASSERT_TRUE(KillInTheMiddle([&] { LargeCourse(kModules, kPerModule, kNew); }, std::chrono::milliseconds(0)))
      << "could not stop a run in the middle";
  // Ben starts the installer of another package, which has nothing to install.
  started_from_ = root_ / "Other";
  fs::create_directories(started_from_);
  fs::copy_file(package_ / "module-installer", started_from_ / "module-installer");
  Spit(started_from_ / "info.txt", "");
  const RunResult other = Run("b");
  EXPECT_NE(other.out.find("Undoing a stopped run\n"), std::string::npos) << other.out;
  EXPECT_NE(other.out.find("  Its changes to Algebra were put back\n"
                           "  To install its modules, start the installer in " + package_.string() +
                           " again, or give it that folder with --package\n"),
            std::string::npos)
      << other.out;
  EXPECT_EQ(Course("Algebra"), before);
  EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal"));
  const RunResult own = Run();
  started_from_.clear();
  EXPECT_EQ(Registry(), registry_before);
  EXPECT_FALSE(fs::exists(root_ / "state" / "velquin" / "journal" / "plan"));
  for (const auto& entry : fs::directory_iterator(shell_)) {
    EXPECT_NE(entry.path().filename().string().rfind(".velquin", 0), 0u) << entry.path();
  }
}

// A start that cannot reach the course of a stopped run keeps its journal and says so; once the
// course is back, it is put back whole.
TEST_F(EndToEnd, ACourseThatCannotBeReachedKeepsItsJournal) {
  const int kModules = 40, kPerModule = 50, kNew = 100;
  ASSERT_TRUE(KillInTheMiddle([&] { LargeCourse(kModules, kPerModule, kNew); }, std::chrono::milliseconds(5)))
      << "could not stop a run in the middle";
  fs::rename(shell_ / "Algebra", root_ / "Algebra-away");
  const RunResult away = Run();
  EXPECT_EQ(away.status, 1);
  EXPECT_NE(away.err.find("cannot be reached now"), std::string::npos) << away.err;
  EXPECT_NE(away.err.find((shell_ / "Algebra").string()), std::string::npos) << away.err;
  EXPECT_TRUE(fs::exists(shell_ / ".velquin-journal" / "journal"));
  EXPECT_FALSE(fs::exists(shell_ / "Algebra"));
  fs::rename(root_ / "Algebra-away", shell_ / "Algebra");
  const RunResult back = Run();
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out.rfind("Copying files\nUndoing a stopped run\n", 0), 0u) << back.out.substr(0, 200);
  EXPECT_NE(back.out.find(" To "), std::string::npos) << "what is put back is shown";
  EXPECT_NE(back.out.find("  Its changes to Algebra were put back\n"), std::string::npos)
      << back.out.substr(0, 200);
  EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(kModules, kPerModule, kNew, 1));
  EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal"));
  const std::string history = Slurp(root_ / "state" / "velquin" / "history.log");
  EXPECT_NE(history.find("\tput back an interrupted installation of " + package_.string() + " into Algebra\n"),
            std::string::npos) << history;
  EXPECT_NE(history.find("\tAlgebra\tmodule 41\tpages 101-200\tTotalMods 41\n"), std::string::npos) << history;
  // Every line splits into the same columns (time, package, course, module, pages, TotalMods,
  // then a note): an event's unused ones hold "-", and what happened goes in the note.
  std::istringstream lines(history);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> columns;
    std::istringstream split(line);
    for (std::string column; std::getline(split, column, '\t');) columns.push_back(column);
    ASSERT_GE(columns.size(), 6u) << line;
    EXPECT_EQ(columns[1], package_.string()) << line;
    EXPECT_TRUE(columns[2] == "Algebra" || columns[2] == "-") << line;
    if (columns[2] == "-") {
      EXPECT_EQ(columns.size(), 7u) << line;
    }
  }
}

// Standard output closed early (`| head -1`): the installation goes on to its end.
TEST_F(EndToEnd, AClosedOutputDoesNotStopTheInstallation) {
  const int kModules = 40, kPerModule = 50, kNew = 100;
  LargeCourse(kModules, kPerModule, kNew);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  const fs::path err = root_ / "pipe.err";
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> env_strings = Environment("");
  std::vector<char*> env = Pointers(env_strings);
  const std::string exe = (package_ / "module-installer").string();
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  char first[16];
  ASSERT_GT(::read(pipe_ends[0], first, sizeof first), 0);
  ::close(pipe_ends[0]);  // as `head -1` does once it has its line
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus);
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << Slurp(err);
  EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(kModules, kPerModule, kNew, 1));
}

// A module list that is not a file, or far larger than any module list, is refused before it
// is read: nothing hangs, nothing runs out of memory.
TEST_F(EndToEnd, AModuleListThatIsNoOrdinaryFileIsRefused) {
  AddPages(disk_, Content("Algebra"), 1, 1, 1, "course");
  AddPages(disk_, PackageContent(), 1, 1, 2, "package");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says;
  } const cases[] = {
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "a symbolic link"},
      {"a link to a module list elsewhere",
       [](const fs::path& p) {
         Spit(p.parent_path() / "elsewhere.txt", "Algebra\n1\n1\n1\n2\n");
         fs::create_symlink(p.parent_path() / "elsewhere.txt", p);
       },
       "a symbolic link"},
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not an ordinary file"},
      {"2 MB of empty lines", [](const fs::path& p) { Spit(p, std::string(2 << 20, '\n')); }, "larger than 1 MB"},
  };
  for (const auto& c : cases) {
    fs::remove(package_ / "info.txt");
    c.make(package_ / "info.txt");
    const auto before = SnapshotTree(shell_.string());
    const RunResult run = Run();
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find("Could not use the module list \"" + (package_ / "info.txt").string() + "\": it is " ),
              std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(SnapshotTree(shell_.string()), before) << c.name;
  }
}

// A question file whose temporary copy's name would be too long for the file system is refused
// before anything changes, and later starts are not held up by it.
TEST_F(EndToEnd, ANameTooLongForTheTemporaryCopyIsRefusedBeforeAnyChange) {
  AddPages(disk_, Content("Algebra"), 1, 2, 1, "course");
  AddPages(disk_, PackageContent(), 1, 1, 2, "package");
  const std::string long_name = std::string(248, 'q') + ".xml";  // 252 of the 255 a name may have
  Spit(package_ / "Questions" / long_name, "question");
  List("Algebra\n1\n2\n1\n2\n");
  const auto before = World();
  const RunResult run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("its path is too long for the file system"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(long_name), std::string::npos) << run.err;
  EXPECT_EQ(World(), before);
  fs::remove(package_ / "Questions" / long_name);
  const RunResult again = Run();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Course("Algebra"), (Strings{"1/2:package1", "2/1:course1", "3/1:course2"}));
}

// The registry file keeps its owner and mode when root writes it, and stays a link where it
// was one.
TEST_F(EndToEnd, TheRegistryFileKeepsItsOwnerModeAndLink) {
  AddPages(disk_, PackageContent(), 1, 1, 2, "package");
  fs::create_directories(shell_ / "Algebra");
  List("Algebra\n1\n2\n1\n2\n");
  // Kept elsewhere, behind a link.
  const fs::path real = root_ / "elsewhere" / "registry.reg";
  fs::create_directories(real.parent_path());
  fs::rename(RegistryFile(), real);
  fs::create_symlink(real, RegistryFile());
  ::chmod(real.c_str(), 0664);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(real.c_str(), 65534, 65534), 0);
  }
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(RegistryFile()));
  EXPECT_NE(Slurp(real).find("\"TotalMods\"=\"2\""), std::string::npos) << Slurp(real);
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    ASSERT_EQ(::stat((real.string() + ".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << "the user can lock it in turn";
  }
}

// For package authors: --check works the package out as an installation would, says what it
// would do, and changes nothing at all.
TEST_F(EndToEnd, CheckReportsTheWorkedExampleAndChangesNothing) {
  WorkedExample();
  Spit(package_ / "Questions" / "q4.xml", "new");
  Spit(shell_ / "Algebra" / "Content" / "Questions" / "q4.xml", "old");
  Spit(package_ / "Images" / "fig.png", "png");
  const auto before = World();
  for (const auto& spelling : {std::vector<std::string>{"--check"}, {"/CHECK"}, {"/check"}}) {
    const RunResult check = RunWith(spelling);
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.out,
              "Line 1, course \"Algebra\":\n"
              "  course folder: " + (shell_ / "Algebra").string() + "\n"
              "  the new module goes after module 2, whose last page is page 9\n"
              "  course pages 10-12 move to 13-15\n"
              "  package pages 1-3 of module 4 become course pages 10-12\n"
              "  question and image files: 2 to copy, 1 of them replacing a file already in the course\n"
              "  TotalMods: none now, \"4\" after\n"
              "The package can be installed.\n");
    EXPECT_EQ(World(), before);
    EXPECT_FALSE(fs::exists(root_ / "state")) << "a check keeps no state";
  }
  // And the installation it describes is the one that happens.
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
  // A second check sees the course as it now is: the module is in it already.
  const RunResult again = RunWith({"--check"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("  module 4 is installed already, as the package has it (course pages 10-12, TotalMods "
                           "\"4\"): the record is skipped\n"), std::string::npos) << again.out;
}

// A check reads a course it may not change: a shell on a read-only file system (a CD, a share
// mounted read-only) is checked without its lock file, and refused as the installation is.
TEST_F(EndToEnd, CheckOfAShellThatCannotBeWritten) {
  if (::mount("tmpfs", shell_.c_str(), "tmpfs", 0, "size=4m") != 0) {
    GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
  }
  mounted_ = true;
  WorkedExample();
  ASSERT_EQ(::mount(nullptr, shell_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  const RunResult check = RunWith({"--check"});
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_NE(check.out.find("The package would be refused: "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("Could not change the folder \"" + shell_.string() + "\": Read-only file system."),
            std::string::npos) << check.out;
  const RunResult run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Read-only file system"), std::string::npos) << run.err;
}

TEST_F(EndToEnd, CheckRefusesAsAnInstallationWould) {
  WorkedExample();
  List("Algebra\r\n1\r\n2\r\n3\r\n4\r\nAlgebra\r\n7\r\n2\r\n1\r\n5\r\n");  // no page 7 in the package
  const auto before = World();
  const RunResult check = RunWith({"--check"});
  EXPECT_EQ(check.status, 1);
  const RunResult run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(World(), before);
  // The first record is described; the last line is the installation's own reason, said of
  // what an installation would do.
  EXPECT_EQ(check.out.rfind("Line 1, course \"Algebra\":\n", 0), 0u) << check.out;
  const std::string installed = "Nothing was installed: ";
  ASSERT_EQ(run.err.rfind(installed, 0), 0u) << run.err;
  EXPECT_NE(check.out.find("The package would be refused: " + run.err.substr(installed.size())), std::string::npos)
      << check.out << "\n---\n" << run.err;
  EXPECT_EQ(History(), "");
}

TEST_F(EndToEnd, CheckWithoutAShellChecksThePackageAlone) {
  fs::remove(RegistryFile());
  AddPages(disk_, PackageContent(), 1, 3, 4, "package");
  List("Algebra\n1\n2\n3\n4\n");
  RunResult check = RunWith({"--check"});
  EXPECT_EQ(check.status, 2) << check.out;
  EXPECT_NE(check.out.find("package pages 1-3 of module 4, each with its text file"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("No course could be checked: the shell is not installed."), std::string::npos);
  EXPECT_FALSE(fs::exists(package_ / ".velquin-check"));
  List("Algebra\n1\n2\n4\n4\n");  // one page more than the package has
  check = RunWith({"--check"});
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("it holds 3 pages in a row from page 1 on, but the module list gives 4"), std::string::npos)
      << check.out;
  EXPECT_TRUE(fs::is_empty(shell_));
}

// For administrators: nothing waits for a person, and the log holds what happened.
TEST_F(EndToEnd, QuietWithALogRecordsTheRunAndAppends) {
  WorkedExample();
  const fs::path log = root_ / "logs" / "install.log";
  fs::create_directories(log.parent_path());
  const RunResult run = RunWith({"/quiet", "/log", log.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");  // no progress shown
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
  std::string text = Slurp(log);
  // The first line names the package folder, then who ran it where, and how.
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_NE(me, nullptr);
  utsname machine;
  ASSERT_EQ(::uname(&machine), 0);
  EXPECT_NE(text.find(" module-installer 1.0.0 installing the package in " + package_.string() + ", user " +
                      me->pw_name + ", machine " + machine.nodename + ", command line: /quiet /log " + log.string() +
                      "\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("Renumbering current files\n  00100003.rtf To 00130003.rtf\n"), std::string::npos) << text;
  EXPECT_NE(text.find("installed, exit status 0\n"), std::string::npos) << text;
  // A refusal: the message goes to the log (and standard error), and the log grows.
  List("Algebra\r\n1\r\n2\r\n9\r\n4\r\n");
  const RunResult refused = RunWith({"--log", log.string(), "--quiet"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("holds module 4 already, as pages 10-12, and those pages differ"), std::string::npos)
      << refused.err;
  const std::string grown = Slurp(log);
  EXPECT_EQ(grown.rfind(text, 0), 0u) << "appended, not replaced";
  EXPECT_NE(grown.find("holds module 4 already", text.size()), std::string::npos) << grown;
  EXPECT_NE(grown.find("nothing was installed, exit status 1\n", text.size()), std::string::npos) << grown;
}

// A log that cannot be a log ends the run before any change, saying why; none of them hangs the
// run (a pipe with no reader), and none is written through (a link to another file).
TEST_F(EndToEnd, ALogThatCannotBeOpenedEndsTheRunBeforeAnyChange) {
  WorkedExample();
  const fs::path outside = root_ / "elsewhere.txt";
  Spit(outside, "not a log");
  ASSERT_EQ(::mkfifo((root_ / "pipe.log").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (root_ / "link.log").c_str()), 0);
  fs::create_directories(root_ / "folder.log");
  struct Case {
    fs::path log;
    const char* why;
  } const cases[] = {
      {root_ / "no such folder" / "x.log", "(No such file or directory)"},
      {root_ / "pipe.log", "(it is not an ordinary file)"},
      {root_ / "link.log", "(it is a symbolic link)"},
      {root_ / "folder.log", "(Is a directory)"},
      {"/dev/null", "(it is not an ordinary file)"},
  };
  const auto before = World();
  for (const Case& c : cases) {
    const RunResult run = RunWith({"--quiet", "--log", c.log.string()});
    EXPECT_EQ(run.status, 1) << c.log;
    EXPECT_NE(run.err.find("the log file \"" + c.log.string() + "\" could not be opened for adding to it " + c.why),
              std::string::npos) << run.err;
    EXPECT_EQ(World(), before) << c.log;
  }
  EXPECT_EQ(Slurp(outside), "not a log");
}

TEST_F(EndToEnd, HelpAndCommandLinesNotUnderstood) {
  for (const char* help : {"--help", "/?", "/HELP", "-h", "--HELP", "/help"}) {
    const RunResult run = RunWith({help});
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_EQ(run.out.rfind("Usage: module-installer [OPTION]...\n", 0), 0u) << help << run.out;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
  WorkedExample();
  const auto before = World();
  struct Case {
    std::vector<std::string> args;
    const char* named;
  } const cases[] = {
      {{"--bogus"}, "\"--bogus\" is not one the installer knows"},
      {{"/Frobnicate"}, "\"/Frobnicate\" is not one the installer knows"},
      {{"install"}, "\"install\", which is not an option"},
      {{"--quiet", "--log"}, "\"--log\" needs the name of the log file"},
      {{"--remove", "Algebra"}, "\"--remove\" needs the course and the module number"},
      {{"/remove", "Algebra", "four"}, "a module number from 0 to 9999 after the course, not \"four\""},
  };
  for (const auto& c : cases) {
    const RunResult run = RunWith(c.args);
    EXPECT_EQ(run.status, 1) << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Usage: module-installer"), std::string::npos) << run.err;
    EXPECT_EQ(World(), before) << c.named;
  }
}

// Every spelling an administrator or a deployment tool writes: any letter case, a value after
// "=" or ":", /norestart; and a command line not understood with --quiet and a log goes to the
// log.
TEST_F(EndToEnd, OptionsInEverySpelling) {
  const RunResult version = RunWith({"--VERSION"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "module-installer 1.0.0\n");
  WorkedExample();
  const auto before = World();
  const fs::path log = root_ / "spelt.log";
  struct Case {
    std::vector<std::string> args;
  } const checks[] = {
      {{"--CHECK", "--log=" + log.string()}},
      {{"/Check", "/log:" + log.string(), "/norestart"}},
      {{"--check", "/LOG=" + log.string(), "--NoRestart", "--quiet"}},
  };
  for (const auto& c : checks) {
    fs::remove(log);
    const RunResult run = RunWith(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0] << run.err;
    EXPECT_NE(Slurp(log).find("The package can be installed.\n"), std::string::npos) << c.args[1];
  }
  EXPECT_EQ(World(), before);
  fs::remove(log);
  const RunResult unknown = RunWith({"/quiet", "/S", "/log:" + log.string()});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("\"/S\" is not one the installer knows"), std::string::npos) << unknown.err;
  const std::string written = Slurp(log);
  EXPECT_NE(written.find("\"/S\" is not one the installer knows"), std::string::npos) << written;
  EXPECT_TRUE(LastLine(written).ends_with(" nothing was installed, exit status 1")) << written;
  EXPECT_EQ(World(), before);
}

TEST_F(EndToEnd, TheHistorySaysWhatWasInstalledWhenAndFromWhere) {
  WorkedExample();
  ASSERT_EQ(Run().status, 0);
  const std::string history = History();
  // 2026-12-15T10:30:00+01:00<TAB>package<TAB>course<TAB>module<TAB>pages<TAB>TotalMods
  ASSERT_GE(history.size(), 26u) << history;
  EXPECT_EQ(history[4], '-');
  EXPECT_EQ(history[10], 'T');
  EXPECT_TRUE(history[19] == '+' || history[19] == '-') << history;
  EXPECT_EQ(history.substr(22, 1), ":") << history;
  EXPECT_EQ(history.substr(25), "\t" + package_.string() + "\tAlgebra\tmodule 4\tpages 10-12\tTotalMods 4\n");
  // A refusal and a check add nothing.
  List("Algebra\r\n1\r\n2\r\n9\r\n4\r\n");
  EXPECT_EQ(Run().status, 1);
  EXPECT_EQ(RunWith({"--check"}).status, 1);
  EXPECT_EQ(History(), history);
}

}  // namespace
}  // namespace mi
