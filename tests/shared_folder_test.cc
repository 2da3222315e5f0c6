// A shell folder shared by a class: the teacher (or root) installs, a student who can write the
// folder plants whatever he likes in it first. Real processes under real user ids; run as root
// (as CI does), skipped otherwise. For every plant, the teacher's own files outside the course
// keep their content, mode and owner, the course is whole (untouched or installed), and the run
// ends rather than hangs.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/transaction/journal.h"
#include "end_to_end_fixture.h"

namespace mi {
namespace {

using namespace e2e;  // NOLINT: the fixture and its helpers

constexpr uid_t kTeacher = 4401;
constexpr uid_t kStudent = 4402;
constexpr gid_t kClass = 4400;

// Every entry below `folder` with its kind, mode, owner and content (a link as where it leads; a
// file of a megabyte or more by its size alone).
std::map<std::string, std::string> Stamps(const fs::path& folder) {
  std::map<std::string, std::string> stamps;
  if (!fs::exists(fs::symlink_status(folder))) return stamps;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    std::string stamp = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
    if (S_ISREG(st.st_mode)) stamp += st.st_size < (1 << 20) ? " " + Slurp(entry.path()) : " " + std::to_string(st.st_size) + " bytes";
    if (S_ISLNK(st.st_mode)) stamp += " -> " + fs::read_symlink(entry.path()).string();
    stamps[entry.path().string()] = stamp;
  }
  return stamps;
}

void Own(const fs::path& path, uid_t uid, gid_t gid) { ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path; }

void OwnAll(const fs::path& folder, uid_t uid, gid_t gid, mode_t folder_mode) {
  Own(folder, uid, gid);
  ::chmod(folder.c_str(), folder_mode);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    Own(entry.path(), uid, gid);
    if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), folder_mode);
  }
}

class SharedFolder : public EndToEnd {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "not root here: the two users of a shared shell folder are not tried";
    EndToEnd::SetUp();
    ::chmod(root_.c_str(), 0755);
    WorkedExample();
    Spit(package_ / "Questions" / "q.xml", "the package's question");
    Spit(shell_ / "Algebra" / "Content" / "Questions" / "q.xml", "the course's question");
    OwnAll(shell_, kTeacher, kClass, 02775);
    SetShellPath(shell_.string() + "/", "teacher");
    Spit(Private() / "thesis.txt", "the teacher's thesis");
    ::chmod((Private() / "thesis.txt").c_str(), 0600);
    Spit(Private() / "Course" / "Content" / "00010001.rtf", "a private course page");
    OwnAll(Home("teacher"), kTeacher, kTeacher, 0700);
  }

  fs::path Private() const { return Home("teacher") / "private"; }

  // The installer started as `uid` (in the class's group, under umask 022) with that user's
  // home.
  pid_t StartAsUser(uid_t uid, const std::string& user, std::vector<std::string> args = {}) {
    const fs::path out = root_ / (user + ".out"), err = root_ / (user + ".err");
    std::vector<std::string> env_strings = Environment(user);
    std::vector<char*> env = Pointers(env_strings);
    std::string exe = (package_ / "module-installer").string();
    std::vector<char*> argv = {exe.data()};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const gid_t gid = uid == 0 ? 0 : kClass;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out_fd < 0 || err_fd < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(120);
      ::umask(022);
      if (uid != 0 && (::setgroups(1, &gid) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)) {
        ::_exit(121);
      }
      ::execve(exe.c_str(), argv.data(), env.data());
      ::_exit(122);
    }
    return pid;
  }

  // Its end; killed after 30 s, so that a run that hangs fails the test instead of holding it.
  RunResult WaitFor(pid_t pid, const std::string& user) {
    RunResult result;
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &wstatus, 0);
        ADD_FAILURE() << "the installer hung";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = Slurp(root_ / (user + ".out"));
    result.err = Slurp(root_ / (user + ".err"));
    return result;
  }

  RunResult RunAsUser(uid_t uid, const std::string& user, std::vector<std::string> args = {}) {
    return WaitFor(StartAsUser(uid, user, std::move(args)), user);
  }

  // A large course laid out for the teacher and the teacher's installation killed in the middle
  // of its changes (the journal stays); false when no attempt was stopped there. The student's
  // registry names the same shell folder.
  bool StopTheTeachersRunInTheMiddle() {
    SetShellPath(shell_.string() + "/", "student");
    OwnAll(Home("student"), kStudent, kStudent, 0700);
    for (int attempt = 0; attempt < 40; ++attempt) {
      LargeCourse(40, 50, 100);
      fs::remove_all(shell_ / ".velquin-journal");
      OwnAll(shell_, kTeacher, kClass, 02775);
      const pid_t pid = StartAsUser(kTeacher, "teacher");
      for (int i = 0; i < 8000 && !fs::exists(shell_ / ".velquin-journal" / "journal"); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(250));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ::kill(pid, SIGKILL);
      WaitFor(pid, "teacher");
      if (fs::exists(shell_ / ".velquin-journal" / "journal")) return true;
    }
    return false;
  }

  // The course's pages: as they were, or with the package's module installed.
  void ExpectCourseWhole(const std::string& what) {
    const Strings layout = Course("Algebra");
    const Strings before = {"1/1:course1", "2/1:course2", "3/1:course3",  "4/1:course4",
                            "5/2:course5", "6/2:course6", "7/2:course7",  "8/2:course8",
                            "9/2:course9", "10/3:course10", "11/3:course11", "12/3:course12"};
    EXPECT_TRUE(layout == before || layout == kWorkedExampleResult) << what;
  }
};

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
      {"a link at a temporary copy's name",
       [&] { fs::create_symlink(Private() / "thesis.txt", questions / ".q.xml.mi-partial"); }, kTeacher},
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
    if (std::string(c.name).find("journal") != std::string::npos) {
      // A journal set aside is an event of its own in the history.
      const std::string history = Slurp(Home(c.runner == 0 ? "" : "teacher") / "state" / "velquin" / "history.log");
      EXPECT_NE(history.find("\tnothing installed: the journal of an interrupted installation was set aside ("),
                std::string::npos) << c.name << ": " << history;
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

// The teacher's run, under the usual umask 022, is killed in the middle of its changes; a
// student who shares the folder starts the installer next: it puts the course back and removes
// the teacher's journal, and later starts of either go on.
TEST_F(SharedFolder, AnotherUserFinishesAStoppedRunUnderTheUsualUmask) {
  ASSERT_TRUE(StopTheTeachersRunInTheMiddle()) << "could not stop a run in the middle";
  struct stat st;
  ASSERT_EQ(::stat((shell_ / ".velquin-journal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0070, 0070u) << std::oct << (st.st_mode & 07777);
  List("");  // the student's package installs nothing: the start only puts back
  const RunResult student = RunAsUser(kStudent, "student");
  EXPECT_EQ(student.status, 0) << student.err;
  EXPECT_NE(student.out.find("were put back"), std::string::npos) << student.out;
  EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal"));
  EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(40, 50, 100, 0));
  // The teacher's next start puts back the teacher's own registry values, and removes the mark
  // the student's installer left for it.
  const RunResult teacher = RunAsUser(kTeacher, "teacher", {"--recover"});
  EXPECT_EQ(teacher.status, 0) << teacher.err;
  for (const auto& entry : fs::directory_iterator(shell_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".velquin-undone-")) << entry.path();
  }
}

// A stopped run whose course this user may not change: the journal stays, and the words say who
// can put it back rather than promising a next start of this user's that would fail the same way.
TEST_F(SharedFolder, ARunOnlyAnotherUserCanPutBackSaysWho) {
  ASSERT_TRUE(StopTheTeachersRunInTheMiddle()) << "could not stop a run in the middle";
  // The course and the journal's folder the teacher's alone now: whatever the run had changed
  // when it was stopped, the student may not put it all back.
  ::chmod((shell_ / "Algebra" / "Content").c_str(), 0755);
  ::chmod((shell_ / ".velquin-journal").c_str(), 0755);
  List("");
  const RunResult student = RunAsUser(kStudent, "student");
  EXPECT_EQ(student.status, 1);
  EXPECT_NE(student.err.find("start the installer as a user who may change that file or folder"), std::string::npos)
      << student.err;
  EXPECT_EQ(student.err.find("tries again at its next start"), std::string::npos) << student.err;
  EXPECT_TRUE(fs::exists(shell_ / ".velquin-journal" / "journal"));
  const RunResult teacher = RunAsUser(kTeacher, "teacher", {"--recover"});
  EXPECT_EQ(teacher.status, 0) << teacher.err;
  EXPECT_EQ(Course("Algebra"), LargeCourseInstalled(40, 50, 100, 0));
  EXPECT_FALSE(fs::exists(shell_ / ".velquin-journal"));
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
}  // namespace mi
