// The lock beside the courses held by another user's program: the words name whose lock file it
// is and who holds it, and the way out they give works.
#include <pwd.h>
#include <sys/file.h>

#include "shared_folder_fixture.h"

namespace mi::shared {
namespace {

// How the student's program holds the shell folder's lock file.
enum class Hold {
  kLocked,        // a program of the student's holds it locked
  kLeftToAChild,  // the program that locked it ended, leaving it to one it had started
  kNotLocked,     // the file is there, locked by nobody
};

class SharedLock : public SharedFolder {
 protected:
  void TearDown() override {
    if (holder_ > 0) {
      ::kill(holder_, SIGKILL);
      ::waitpid(holder_, nullptr, 0);
    }
    SharedFolder::TearDown();
  }

  // The student's program makes the lock file and holds it as `hold` says; the process that
  // holds the file open in the end, once it does.
  pid_t StudentHolds(Hold hold) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const std::string lock = (shell_ / ".velquin-lock").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      const gid_t gid = kClass;
      if (::setgroups(1, &gid) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(kStudent, kStudent, kStudent) != 0) {
        ::_exit(121);
      }
      const int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT, 0644);
      if (fd < 0 || (hold != Hold::kNotLocked && ::flock(fd, LOCK_EX) != 0)) ::_exit(122);
      pid_t holder = ::getpid();
      if (hold == Hold::kLeftToAChild) {
        holder = ::fork();
        if (holder != 0) {
          (void)!::write(ready[1], &holder, sizeof holder);
          ::_exit(0);  // the child keeps the file, and the lock, open
        }
        holder = ::getpid();
        ::pause();
        ::_exit(0);
      }
      (void)!::write(ready[1], &holder, sizeof holder);
      if (hold == Hold::kNotLocked) ::_exit(0);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    pid_t holder = -1;
    EXPECT_EQ(::read(ready[0], &holder, sizeof holder), static_cast<ssize_t>(sizeof holder));
    ::close(ready[0]);
    if (hold == Hold::kLeftToAChild || hold == Hold::kNotLocked) ::waitpid(pid, nullptr, 0);
    if (hold == Hold::kLocked) holder_ = pid;
    if (hold == Hold::kLeftToAChild) holder_ = holder;  // not our child: killed, not waited for
    return holder;
  }

  pid_t holder_ = -1;
};

// The student as the system names him: by his name, or as "user 4402" where he has none here.
std::string Student(bool bare = false) {
  const passwd* user = ::getpwuid(kStudent);
  if (user != nullptr) return user->pw_name;
  return bare ? std::to_string(kStudent) : "user " + std::to_string(kStudent);
}

TEST_F(SharedLock, AStudentsLockIsNamedWithTheWayOut) {
  const std::string lock = (shell_ / ".velquin-lock").string();
  const std::string whose = ": it holds the lock file \"" + lock + "\", which belongs to " + Student() + ". ";
  const std::string way_out = "Ask " + Student() + " when it ends; if no installation of " + Student() +
                              "'s is running, the program that holds the lock may be ended, or the lock file removed "
                              "(by " + Student() + ", or by anyone who may change the folder it is in). Start this "
                              "one again when it has finished.\n";
  struct Case {
    const char* name;
    Hold hold;
    bool by_removing;  // the way out taken: the lock file removed (else the holder ended)
  } const cases[] = {
      {"held by the student's program, the file removed", Hold::kLocked, true},
      {"held by the student's program, the program ended", Hold::kLocked, false},
      {"left to a program that the locking one started", Hold::kLeftToAChild, true},
  };
  const std::string clean_registry = Slurp(RegistryFile("teacher"));
  const Strings before = Course("Algebra");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t holder = StudentHolds(c.hold);
    const RunResult busy = RunAsUser(kTeacher, "teacher");
    EXPECT_EQ(busy.status, 75) << busy.err;
    EXPECT_TRUE(SaysBusy(busy.err)) << busy.err;
    const std::string named = c.hold == Hold::kLocked
                                  ? " (user " + Student(true) + ", process " + std::to_string(holder) + ", since 20"
                                  : whose;
    EXPECT_EQ(busy.err.rfind("Another installation of course modules is in progress" + named, 0), 0u) << busy.err;
    EXPECT_NE(busy.err.find(whose), std::string::npos) << busy.err;
    EXPECT_TRUE(busy.err.ends_with(way_out)) << busy.err;
    EXPECT_EQ(Course("Algebra"), before);
    // The way out the words give, taken by the teacher: the lock file removed, or the student's
    // program ended. The next start installs.
    if (c.by_removing) {
      ASSERT_EQ(RunAsUser(kTeacher, "teacher", {"--check"}).status, 75);
      const pid_t rm = ::fork();
      if (rm == 0) {
        if (::setresgid(kClass, kClass, kClass) != 0 || ::setresuid(kTeacher, kTeacher, kTeacher) != 0) ::_exit(121);
        ::_exit(::unlink(lock.c_str()) == 0 ? 0 : 1);
      }
      int wstatus = 0;
      ::waitpid(rm, &wstatus, 0);
      ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << "the teacher could not remove the lock file";
    } else {
      ::kill(holder_, SIGKILL);
      ::waitpid(holder_, nullptr, 0);
      holder_ = -1;
    }
    const RunResult run = RunAsUser(kTeacher, "teacher");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
    if (holder_ > 0) {
      ::kill(holder_, SIGKILL);
      if (c.hold == Hold::kLocked) ::waitpid(holder_, nullptr, 0);
      holder_ = -1;
    }
    ASSERT_EQ(RunAsUser(kTeacher, "teacher", {"--remove", "Algebra", "4"}).status, 0);
    Spit(RegistryFile("teacher"), clean_registry);
    Own(RegistryFile("teacher"), kTeacher, kTeacher);
    fs::remove_all(shell_ / "Algebra" / "Repository");
    EXPECT_EQ(Course("Algebra"), before);
    if (::testing::Test::HasFailure()) break;
  }
}

// A lock file that is there but that nobody holds locked blocks nobody: the teacher installs at
// once, whoever made it.
TEST_F(SharedLock, ALockFileNobodyHoldsBlocksNobody) {
  StudentHolds(Hold::kNotLocked);
  ASSERT_TRUE(fs::exists(shell_ / ".velquin-lock"));
  const RunResult run = RunAsUser(kTeacher, "teacher");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Course("Algebra"), kWorkedExampleResult);
}

}  // namespace
}  // namespace mi::shared
