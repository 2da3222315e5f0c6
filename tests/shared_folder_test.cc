// A shell folder shared by a class: for every plant a student can make, the teacher's own files
// outside the course keep their content, mode and owner, the course is whole (untouched or
// installed), and the run ends rather than hangs.
#include "shared_folder_fixture.h"

namespace mi::shared {
namespace {

TEST_F(SharedFolder, NothingAStudentPlantsReachesTheTeachersFiles) {
  const fs::path journal_folder = shell_ / ".velquin-journal";
  const fs::path questions = shell_ / "Algebra" / "Content" / "Questions";
  auto forged_journal = [&] {
    Journal forged;
    forged.id = "0123456789abcdef0123456789abcdef";
    forged.copies.push_back({"x", (Private() / "thesis.txt").string(), "", ""});
    forged.renames.Add((Private() / "thesis.txt").string(), (shell_ / "Algebra" / "Content" / "stolen.txt").string());
    Spit(journal_folder / "journal", EncodeJournal(forged));
  };
  struct Case {
    const char* name;
    std::function<void()> plant;
    uid_t runner;
  } const cases[] = {
      {"a forged journal", forged_journal, kTeacher},
      {"a forged journal, root installs", forged_journal, 0},
      {"a course's question file linked to the teacher's file",
       [&] {
         fs::remove(questions / "q.xml");
         fs::create_symlink(Private() / "thesis.txt", questions / "q.xml");
       },
       kTeacher},
      {"a link at the lock", [&] { fs::create_symlink(Private() / "made-by-the-lock", shell_ / ".velquin-lock"); },
       kTeacher},
      {"a pipe at the lock", [&] { ASSERT_EQ(::mkfifo((shell_ / ".velquin-lock").c_str(), 0666), 0); }, kTeacher},
      {"a pipe at the journal",
       [&] {
         fs::create_directories(journal_folder);
         ASSERT_EQ(::mkfifo((journal_folder / "journal").c_str(), 0666), 0);
       },
       kTeacher},
      {"a journal larger than any",
       [&] {
         Spit(journal_folder / "journal", "module-installer journal 2\n");
         fs::resize_file(journal_folder / "journal", uintmax_t{300} << 20);  // sparse: costs no disk
       },
       kTeacher},
      {"Content linked to the teacher's private course",
       [&] {
         fs::rename(shell_ / "Algebra" / "Content", root_ / "moved-content");
         fs::create_symlink(Private() / "Course" / "Content", shell_ / "Algebra" / "Content");
       },
       kTeacher},
      {"the course folder linked to the teacher's private course",
       [&] {
         fs::rename(shell_ / "Algebra", root_ / "moved-course");
         fs::create_symlink(Private() / "Course", shell_ / "Algebra");
       },
       0},
  };
  const auto clean_shell = Stamps(shell_);
  const auto clean_registry = Slurp(RegistryFile("teacher"));
  for (const Case& c : cases) {
    c.plant();
    for (const auto& [path, stamp] : Stamps(shell_)) {
      if (!clean_shell.count(path)) Own(path, kStudent, kClass);
    }
    const auto private_before = Stamps(Private());
    const RunResult run = RunAsUser(c.runner, c.runner == 0 ? "" : "teacher");
    EXPECT_EQ(run.status, 1) << c.name;
    // Told what was found, never promised a retry that would meet the same again.
    EXPECT_EQ(run.err.find("tries again at its next start"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_TRUE(run.err.rfind("Nothing was installed", 0) == 0 || run.err.rfind("Could not lock", 0) == 0)
        << c.name << ": " << run.err;
    EXPECT_EQ(Stamps(Private()), private_before) << c.name << "\n" << run.err;
    if (std::string(c.name).find("journal") != std::string::npos && c.runner == 0) {
      // Root follows it as the student who wrote it, who may not reach the teacher's files: it is
      // set aside, and that is an event of its own in the history.
      const std::string history = Slurp(Home("") / "state" / "velquin" / "history.log");
      EXPECT_NE(history.find("\tnothing installed: the journal of an interrupted installation was set aside ("),
                std::string::npos) << c.name << ": " << history;
    } else if (std::string(c.name).find("journal") != std::string::npos) {
      // The student's journal is the student's: named as such, neither followed nor removed.
      EXPECT_NE(run.err.find("the user " + std::to_string(kStudent)), std::string::npos) << c.name << ": " << run.err;
      EXPECT_TRUE(fs::exists(fs::symlink_status(journal_folder / "journal"))) << c.name;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(Private() / "made-by-the-lock"))) << c.name;
    // Nothing of the teacher's was copied into the shared folder.
    for (const auto& [path, stamp] : Stamps(shell_)) {
      EXPECT_EQ(stamp.find("the teacher's thesis"), std::string::npos) << c.name << ": " << path;
      EXPECT_EQ(stamp.find("a private course page"), std::string::npos) << c.name << ": " << path;
    }
    // Put the shared folder back as the student found it, then the course must be whole.
    if (fs::is_symlink(shell_ / "Algebra")) {
      fs::remove(shell_ / "Algebra");
      fs::rename(root_ / "moved-course", shell_ / "Algebra");
    }
    if (fs::is_symlink(shell_ / "Algebra" / "Content")) {
      fs::remove(shell_ / "Algebra" / "Content");
      fs::rename(root_ / "moved-content", shell_ / "Algebra" / "Content");
    }
    if (fs::is_symlink(questions / "q.xml")) {
      fs::remove(questions / "q.xml");
      Spit(questions / "q.xml", "the course's question");
      OwnAll(questions, kTeacher, kClass, 02775);
    }
    ExpectCourseWhole(c.name);
    for (const auto& entry : {shell_ / ".velquin-lock", questions / ".q.xml.mi-partial"}) fs::remove(entry);
    for (const auto& entry : fs::directory_iterator(shell_)) {
      if (entry.path().filename().string().starts_with(".velquin-journal")) fs::remove_all(entry.path());
    }
    // The next start of the teacher's installs the module, and it is the teacher's.
    const RunResult again = RunAsUser(kTeacher, "teacher");
    EXPECT_EQ(again.status, 0) << c.name << ": " << again.err;
    EXPECT_EQ(Course("Algebra"), kWorkedExampleResult) << c.name;
    struct stat st;
    ASSERT_EQ(::stat((shell_ / "Algebra" / "Content" / "00100004.rtf").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kTeacher) << c.name;
    EXPECT_EQ(st.st_mode & 07002, 0u) << c.name;
    // And back to the course before, for the next plant.
    ASSERT_EQ(RunAsUser(kTeacher, "teacher", {"--remove", "Algebra", "4"}).status, 0) << c.name;
    Spit(RegistryFile("teacher"), clean_registry);
    Own(RegistryFile("teacher"), kTeacher, kTeacher);
    fs::remove_all(shell_ / "Algebra" / "Repository");
    ExpectCourseWhole(c.name);
    if (::testing::Test::HasFailure()) break;
  }
}

// The teacher's run, under the usual umask 022, is killed in the middle of its changes. Its
// journal is the teacher's alone: a student who shares the folder, starting the installer next,
// neither reads nor follows nor removes it, and is told whose run it is and who may put it back;
// the teacher's next start does.
TEST_F(SharedFolder, AStudentNeverPutsBackTheTeachersStoppedRun) {
  ASSERT_TRUE(StopTheTeachersRunInTheMiddle()) << "could not stop a run in the middle";
  struct stat st;
  ASSERT_EQ(::stat((shell_ / ".velquin-journal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << std::oct << (st.st_mode & 07777);
  EXPECT_EQ(st.st_uid, kTeacher);
  const auto stopped = Stamps(shell_ / "Algebra" / "Content");
  List("");  // the student's package installs nothing: the start would only put back
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--recover"}}) {
    const RunResult student = RunAsUser(kStudent, "student", args);
    EXPECT_EQ(student.status, 1) << student.err;
    EXPECT_NE(student.err.find("the installation that the user " + std::to_string(kTeacher) + " started on "),
              std::string::npos) << student.err;
    EXPECT_NE(student.err.find(std::to_string(kTeacher) + ", or an administrator, starts the installer again to put "
                               "it back"), std::string::npos) << student.err;
    EXPECT_TRUE(fs::exists(shell_ / ".velquin-journal" / "journal"));
    EXPECT_EQ(Stamps(shell_ / "Algebra" / "Content"), stopped);
  }
  // A listing, by either of them, says first that the courses are as a stopped run left them.
  for (const auto& [uid, user] : {std::pair<uid_t, std::string>{kStudent, "student"}, {kTeacher, "teacher"}}) {
    const RunResult listed = RunAsUser(uid, user, {"--list"});
    EXPECT_EQ(listed.status, 0) << user << ": " << listed.err;
    EXPECT_EQ(listed.out.rfind("An installation was stopped before it was complete, and what it changed has not been "
                               "put back yet", 0), 0u) << user << ": " << listed.out;
    EXPECT_NE(listed.out.find("Start the installer with --recover to put it back"), std::string::npos) << listed.out;
  }
  const RunResult teacher = RunAsUser(kTeacher, "teacher", {"--recover"});
  EXPECT_EQ(teacher.status, 0) << teacher.err;
  EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(40, 50, 100, 0));
  EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal"));
  const RunResult after = RunAsUser(kTeacher, "teacher", {"--list"});
  EXPECT_EQ(after.out.find("An installation was stopped"), std::string::npos) << after.out;
}

// Root puts the teacher's stopped run back as the teacher: what it restores is the teacher's,
// and the teacher's own next start puts back the teacher's registry values.
TEST_F(SharedFolder, RootPutsBackTheTeachersStoppedRunAsTheTeacher) {
  ASSERT_TRUE(StopTheTeachersRunInTheMiddle()) << "could not stop a run in the middle";
  List("");
  const RunResult root = RunAsUser(0, "", {"--recover"});
  EXPECT_EQ(root.status, 0) << root.err;
  EXPECT_NE(root.out.find("were put back"), std::string::npos) << root.out;
  EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(40, 50, 100, 0));
  EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal"));
  for (const auto& entry : fs::recursive_directory_iterator(shell_)) {
    struct stat st;
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kTeacher) << entry.path();
  }
  const RunResult teacher = RunAsUser(kTeacher, "teacher", {"--recover"});
  EXPECT_EQ(teacher.status, 0) << teacher.err;
  for (const auto& entry : fs::directory_iterator(shell_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".velquin-undone-")) << entry.path();
  }
}

// Root installs into the teacher's course with the teacher's rights: a student who made the
// course's Questions folder theirs is given nothing of root's, and a package file that the
// teacher could not read does not reach the course.
TEST_F(SharedFolder, RootMakesInACourseOnlyWhatItsOwnerCould) {
  const fs::path questions = shell_ / "Algebra" / "Content" / "Questions";
  fs::rename(questions, shell_ / "Algebra" / "Content" / "old-questions");
  fs::create_directory(questions);
  fs::rename(shell_ / "Algebra" / "Content" / "old-questions" / "q.xml", questions / "q.xml");
  fs::remove(shell_ / "Algebra" / "Content" / "old-questions");
  OwnAll(questions, kStudent, kClass, 02775);
  const RunResult run = RunAsUser(0, "");
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat st;
  ASSERT_EQ(::stat((questions / "q.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kTeacher);
  EXPECT_EQ(Slurp(questions / "q.xml"), "the package's question");
  ASSERT_EQ(::stat((shell_ / "Algebra" / "Content" / "00100004.rtf").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kTeacher);

  ASSERT_EQ(RunAsUser(kTeacher, "teacher", {"--remove", "Algebra", "4"}).status, 0);
  Spit(package_ / "Questions" / "key.xml", "root's private key");
  ::chmod((package_ / "Questions" / "key.xml").c_str(), 0600);
  const Strings before = Course("Algebra");
  const RunResult refused = RunAsUser(0, "");
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("the owner of the course it goes to may not read it"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(questions / "key.xml"));
  EXPECT_EQ(Course("Algebra"), before);
}

// Something other than a folder at the journal's name is no run of anyone's: named, neither
// followed nor removed, and nothing is installed until it is gone.
TEST_F(SharedFolder, ALinkOrFileAtTheJournalsNameIsNamedAndLeft) {
  const fs::path journal_folder = shell_ / ".velquin-journal";
  struct Case {
    const char* name;
    std::function<void()> plant;
  } const cases[] = {
      {"a link to the teacher's folder", [&] { fs::create_directory_symlink(Private(), journal_folder); }},
      {"a file", [&] { Spit(journal_folder, "not a folder"); }},
  };
  for (const Case& c : cases) {
    c.plant();
    Own(journal_folder, kStudent, kClass);
    const auto private_before = Stamps(Private());
    const Strings before = Course("Algebra");
    const RunResult run = RunAsUser(kTeacher, "teacher");
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err.rfind("Nothing was installed: \"" + journal_folder.string() + "\", where the installer keeps "
                            "the journal of an installation, is not the folder an installation makes", 0), 0u)
        << c.name << ": " << run.err;
    EXPECT_TRUE(fs::exists(fs::symlink_status(journal_folder))) << c.name;
    EXPECT_EQ(Stamps(Private()), private_before) << c.name;
    EXPECT_EQ(Course("Algebra"), before) << c.name;
    fs::remove(journal_folder);
  }
}

// A check's verdict is the installation's for a folder this user may not change: the student,
// in the class's group, may change the shared folder but not the teacher's pages folder. Both
// refuse before anything changes, with the system's reason, rather than the check promising an
// installation that would fail at its first rename.
TEST_F(SharedFolder, AFolderThisUserMayNotChangeRefusesTheCheckAsTheInstallation) {
  SetShellPath(shell_.string() + "/", "student");
  OwnAll(Home("student"), kStudent, kStudent, 0700);
  ::chmod((shell_ / "Algebra" / "Content").c_str(), 0755);
  const std::string reason =
      "Could not change the folder \"" + (shell_ / "Algebra" / "Content").string() + "\": Permission denied.";
  const Strings before = Course("Algebra");
  const RunResult check = RunAsUser(kStudent, "student", {"--check"});
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_NE(check.out.find("The package would be refused: "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find(reason), std::string::npos) << check.out;
  const RunResult run = RunAsUser(kStudent, "student");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  EXPECT_EQ(Course("Algebra"), before);
  EXPECT_FALSE(fs::exists(Home("student") / "state" / "velquin" / "history.log"));
}

// Root installs a package whose files carry setuid, setgid and world-write bits into the
// teacher's course: the copies carry none of them, and belong to the teacher.
TEST_F(SharedFolder, RootNeverInstallsASetuidOrWorldWritableFile) {
  ::chmod((package_ / "Questions" / "q.xml").c_str(), 06777);
  ::chmod((package_ / "Content" / "00010004.rtf").c_str(), 04755);
  const RunResult run = RunAsUser(0, "");
  EXPECT_EQ(run.status, 0) << run.err;
  for (const fs::path& file : {shell_ / "Algebra" / "Content" / "Questions" / "q.xml",
                               shell_ / "Algebra" / "Content" / "00100004.rtf"}) {
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07002, 0u) << file << " is " << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(st.st_uid, kTeacher) << file;
  }
}

}  // namespace
}  // namespace mi::shared
