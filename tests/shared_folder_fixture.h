// A shell folder shared by a class: the teacher (or root) installs, a student who can write the
// folder plants whatever he likes in it first. Real processes under real user ids; run as root
// (as CI does), skipped otherwise.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "app/transaction/journal.h"
#include "end_to_end_fixture.h"

namespace mi::shared {

using namespace e2e;  // NOLINT: the fixture and its helpers

constexpr uid_t kTeacher = 4401;
constexpr uid_t kStudent = 4402;
constexpr gid_t kClass = 4400;

// Every entry below `folder` with its kind, mode, owner and content (a link as where it leads; a
// file of a megabyte or more by its size alone).
inline std::map<std::string, std::string> Stamps(const fs::path& folder) {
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

inline void Own(const fs::path& path, uid_t uid, gid_t gid) { ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path; }

inline void OwnAll(const fs::path& folder, uid_t uid, gid_t gid, mode_t folder_mode) {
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

}  // namespace mi::shared
