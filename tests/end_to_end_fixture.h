// The built installer as a user runs it: copied into a package folder and started there, with
// its registry file in a temporary home. The fixture the end-to-end tests share.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <cstring>
#include <functional>
#include <sstream>

#include "platform/posix/file_system_posix.h"
#include "platform/text.h"
#include "test_util.h"

extern char** environ;

namespace mi::e2e {

namespace fs = std::filesystem;
using testing::AddPages;
using testing::PageLayout;
using testing::SnapshotTree;
using Strings = std::vector<std::string>;

inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

inline void Spit(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// The words of an installation that found another in progress, with who holds the lock where
// the system could tell.
inline bool SaysBusy(const std::string& err) {
  return err.rfind("Another installation of course modules is in progress", 0) == 0 &&
         err.ends_with("Start this one again when it has finished.\n") && err.find('\n') == err.size() - 1;
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (fs::temp_directory_path() / "mi-e2e-XXXXXX").string();
    root_ = ::mkdtemp(dir.data());
    package_ = root_ / "Package";
    shell_ = root_ / "Shell";
    fs::create_directories(package_);
    fs::create_directories(shell_);
    fs::copy_file(MI_INSTALLER_PATH, package_ / "module-installer");
    SetShellPath(shell_.string() + "/");
  }
  void TearDown() override {
    if (mounted_) ::umount2(shell_.c_str(), MNT_DETACH);
    fs::remove_all(root_);
  }

  // Each user has a home of their own; "" is the first one.
  fs::path Home(const std::string& user = "") const { return user.empty() ? root_ : root_ / ("user-" + user); }
  fs::path RegistryFile(const std::string& user = "") const { return Home(user) / "config" / "velquin" / "registry.reg"; }

  void SetShellPath(const std::string& path, const std::string& user = "") {
    std::string escaped;
    for (char c : path) {
      if (c == '\\' || c == '"') escaped += '\\';
      escaped += c;
    }
    Spit(RegistryFile(user), "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n\"path\"=\"" + escaped + "\"\n");
  }

  // The environment a user's installer is started with: that user's home and folders.
  std::vector<std::string> Environment(const std::string& user) const {
    return {"HOME=" + (Home(user) / "home").string(), "XDG_CONFIG_HOME=" + (Home(user) / "config").string(),
            "XDG_STATE_HOME=" + (Home(user) / "state").string(), "PATH=/usr/bin:/bin"};
  }
  // `strings` as the null-ended list of pointers that exec and spawn take.
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  // Starts the installer in its package folder, from another working folder, with no
  // arguments and no display; its output goes to files named after `tag`.
  pid_t Start(const std::string& tag = "run", const std::string& user = "") {
    const fs::path out = root_ / (tag + ".out"), err = root_ / (tag + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!working_folder_.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_folder_.c_str());
    std::vector<std::string> env_strings = Environment(user);
    std::vector<char*> env = Pointers(env_strings);
    const std::string exe = ((started_from_.empty() ? package_ : started_from_) / "module-installer").string();
    std::vector<char*> argv = {const_cast<char*>(exe.c_str())};
    for (auto& arg : args_) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    return pid;
  }

  RunResult Wait(pid_t pid, const std::string& tag = "run") {
    RunResult result;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = Slurp(root_ / (tag + ".out"));
    result.err = Slurp(root_ / (tag + ".err"));
    return result;
  }

  RunResult Run(const std::string& user = "") { return Wait(Start(user.empty() ? "run" : user, user), user.empty() ? "run" : user); }

  std::string Content(const std::string& course) { return (shell_ / course / "Content").string(); }
  Strings Course(const std::string& course) { return PageLayout(SnapshotTree(Content(course))); }
  std::string PackageContent() { return (package_ / "Content").string(); }
  void List(const std::string& text) { Spit(package_ / "info.txt", text); }
  std::string Registry() { return Slurp(RegistryFile()); }

  // The shell's folder, the package (but the executable) and the registry file, to compare.
  std::map<std::string, std::string> World() {
    auto world = SnapshotTree(shell_.string());
    for (auto& [name, data] : SnapshotTree(package_.string())) {
      if (name != "module-installer") world["package\\" + name] = data;
    }
    world["registry"] = Registry();
    return world;
  }

  // A course of `modules` modules of `per_module` pages each, and a package of module
  // `modules + 1` with `new_pages` pages to go after module 2.
  // The tests that stop an installer at every moment lay such a course out dozens of times: it
  // is written once, beside the shell folder, and each layout links its files into place. The
  // installer renames and replaces files but never writes into one, so the written files stay
  // as they are.
  void LargeCourse(int modules, int per_module, int new_pages) {
    const std::string key = std::to_string(modules) + "x" + std::to_string(per_module) + "+" + std::to_string(new_pages);
    const fs::path written = root_ / "laid-out" / key;
    if (!fs::exists(written)) {
      for (int module = 1; module <= modules; ++module) {
        AddPages(disk_, (written / "course").string(), (module - 1) * per_module + 1, module * per_module, module, "course");
      }
      AddPages(disk_, (written / "package").string(), 1, new_pages, modules + 1, "package");
    }
    fs::remove_all(shell_ / "Algebra");
    fs::create_directories(shell_ / "Algebra");
    LinkFiles(written / "course", Content("Algebra"));
    fs::remove_all(package_ / "Content");
    LinkFiles(written / "package", PackageContent());
    List("Algebra\r\n1\r\n2\r\n" + std::to_string(new_pages) + "\r\n" + std::to_string(modules + 1) + "\r\n");
  }
  static void LinkFiles(const fs::path& from, const fs::path& to) {
    ASSERT_EQ(::mkdir(to.c_str(), 0755), 0) << to;
    for (const auto& entry : fs::directory_iterator(from)) {
      ASSERT_EQ(::link(entry.path().c_str(), (to / entry.path().filename()).c_str()), 0) << entry.path();
    }
  }
  Strings LargeCourseInstalled(int modules, int per_module, int new_pages, int times) {
    Strings layout;
    int page = 1;
    for (int p = 1; p <= 2 * per_module; ++p) {
      layout.push_back(std::to_string(page++) + "/" + std::to_string((p - 1) / per_module + 1) + ":course" + std::to_string(p));
    }
    for (int t = 0; t < times; ++t) {
      for (int p = 1; p <= new_pages; ++p) {
        layout.push_back(std::to_string(page++) + "/" + std::to_string(modules + 1) + ":package" + std::to_string(p));
      }
    }
    for (int p = 2 * per_module + 1; p <= modules * per_module; ++p) {
      layout.push_back(std::to_string(page++) + "/" + std::to_string((p - 1) / per_module + 1) + ":course" + std::to_string(p));
    }
    return layout;
  }

  PosixFileSystem disk_;
  fs::path root_, package_, shell_;
  bool mounted_ = false;
  fs::path started_from_;  // another package folder to start the installer from, when set
  fs::path working_folder_;  // the folder the installer is started in, when set
  std::vector<std::string> args_;  // the command line after the program's name

  // Lays a course out and starts the installer on it, again and again, until a SIGKILL `after`
  // its journal beside the courses appeared lands in the middle of its changes (the journal
  // stays); false when none did.
  bool KillInTheMiddle(const std::function<void()>& lay_out, std::chrono::milliseconds after) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      lay_out();
      const pid_t pid = Start();
      for (int i = 0; i < 4000 && !fs::exists(shell_ / ".velquin-journal" / "journal"); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(250));
      }
      std::this_thread::sleep_for(after);
      ::kill(pid, SIGKILL);
      Wait(pid);
      if (fs::exists(shell_ / ".velquin-journal" / "journal")) return true;
    }
    return false;
  }

  RunResult RunWith(std::vector<std::string> args) {
    args_ = std::move(args);
    RunResult result = Run();
    args_.clear();
    return result;
  }
  fs::path StateFolder() const { return root_ / "state" / "velquin"; }
  std::string History() { return Slurp(StateFolder() / "history.log"); }
  void WorkedExample() {
    AddPages(disk_, Content("Algebra"), 1, 4, 1, "course");
    AddPages(disk_, Content("Algebra"), 5, 9, 2, "course");
    AddPages(disk_, Content("Algebra"), 10, 12, 3, "course");
    AddPages(disk_, PackageContent(), 1, 3, 4, "package");
    List("Algebra\r\n1\r\n2\r\n3\r\n4\r\n");
  }
};

inline const Strings kWorkedExampleResult = {
    "1/1:course1",   "2/1:course2",   "3/1:course3",    "4/1:course4",    "5/2:course5",
    "6/2:course6",   "7/2:course7",   "8/2:course8",    "9/2:course9",    "10/4:package1",
    "11/4:package2", "12/4:package3", "13/3:course10",  "14/3:course11",  "15/3:course12"};

}  // namespace mi::e2e
