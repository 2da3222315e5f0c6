// Names in another letter case than on disk: a course's own spelling is its folder, whatever
// twin another user puts beside it, and the shell folder's path in the registry reaches the same
// folder for the lock as for the courses.
#include "shared_folder_fixture.h"

namespace mi::shared {
namespace {

// A student makes a twin of the teacher's course beside it, spelt in other letters and closed
// to everyone else (as Windows could never hold both). The teacher's installation, its check and
// its listing still work on the teacher's own folder, spelt as the module list and the registry
// spell it; the twin is left as it is.
TEST_F(SharedFolder, ACaseTwinBesideACourseIsNotTakenForIt) {
  struct Case {
    const char* name;
    const char* twin;
  } const cases[] = {
      {"in capitals, listed before the course", "ALGEBRA"},
      {"in small letters, listed after it", "algebra"},
  };
  const Strings before = Course("Algebra");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path twin = shell_ / c.twin;
    fs::create_directories(twin / "Content");
    Spit(twin / "Content" / "00010001.rtf", "the student's page");
    OwnAll(twin, kStudent, kStudent, 0700);
    const auto twin_before = Stamps(twin);
    const RunResult check = RunAsUser(kTeacher, "teacher", {"--check"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("course folder: " + (shell_ / "Algebra").string() + "\n"), std::string::npos) << check.out;
    const RunResult run = RunAsUser(kTeacher, "teacher");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
    EXPECT_NE(Slurp(RegistryFile("teacher")).find("\"TotalMods\"=\"4\""), std::string::npos);
    EXPECT_EQ(Stamps(twin), twin_before);
    const RunResult removed = RunAsUser(kTeacher, "teacher", {"--remove", "Algebra", "4"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(Course("Algebra"), before);
    fs::remove_all(twin);
    fs::remove_all(shell_ / "Algebra" / "Repository");
  }
}

// The registry names the shell folder in other letters than the disk does ("shell" for
// "Shell", as Windows takes it): the lock beside the courses is taken in that folder, as every
// other path of the run is found there, and the module installed.
TEST_F(EndToEnd, ARegistryPathInOtherLettersReachesTheLockAsTheCourses) {
  WorkedExample();
  const fs::path shell_elsewhere = root_ / "SHELL";  // no folder of that spelling
  SetShellPath(shell_elsewhere.string() + "/");
  const RunResult check = RunWith({"--check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
  EXPECT_FALSE(fs::exists(shell_elsewhere));
  // The lock was the shell folder's own, and it is gone again with the run.
  EXPECT_FALSE(fs::exists(fs::symlink_status(shell_ / ".velquin-lock")));
  const RunResult removed = RunWith({"--remove", "algebra", "4"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(RunWith({"--recover"}).status, 0);
}

}  // namespace
}  // namespace mi::shared
