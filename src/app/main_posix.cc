// module-installer on Linux: installs the module package in the folder of this executable, with
// its progress in a window where there is a desktop, else on the console.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/messages.h"
#include "app/program.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/heap_posix.h"
#include "platform/posix/io_posix.h"
#include "platform/posix/registry_posix.h"
#include "platform/process.h"
#include "platform/stop.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/quiet_ui.h"
#include "platform/ui/window.h"

// The stops a signal asks for end with the statuses named for them.
static_assert(mi::kExitStoppedByHangUp == mi::kStoppedStatusSignalBase + SIGHUP);
static_assert(mi::kExitStoppedByInterrupt == mi::kStoppedStatusSignalBase + SIGINT);
static_assert(mi::kExitStoppedByTermination == mi::kStoppedStatusSignalBase + SIGTERM);

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string NameOf(uid_t uid) {
  const passwd* user = ::getpwuid(uid);
  return user != nullptr ? user->pw_name : "user " + std::to_string(uid);
}

class PosixHost : public mi::Host {
 public:
  mi::FileSystem& fs() override { return fs_; }
  mi::CopyAhead* copy_ahead() override { return &fs_; }
  explicit PosixHost(std::string invoked_as) : invoked_as_(std::move(invoked_as)) {}

  // The folder the installer was started from: where it is reached through a link (a package
  // folder that links to one installer in a tools folder), the link's folder, not the tools
  // folder. The name it was started by counts only where it names this very program; else,
  // and when it was found on the PATH, the program's own folder.
  std::string PackageFolder() override {
    const std::string own = mi::ExecutableFolder();
    if (invoked_as_.find('/') == std::string::npos) return own;
    struct stat named {}, running {};
    if (::stat(invoked_as_.c_str(), &named) != 0 || ::stat("/proc/self/exe", &running) != 0 ||
        named.st_dev != running.st_dev || named.st_ino != running.st_ino) {
      return own;
    }
    std::filesystem::path path(invoked_as_);
    if (path.is_relative()) path = std::filesystem::path(mi::CurrentFolder()) / path;
    std::string folder = path.lexically_normal().parent_path().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? own : fs_.ResolvedPath(folder);
  }
  // "../Packages/Algebra" from a tools folder is named as the folder it is, without the "..".
  std::string PackageFolderAt(const std::string& given) override {
    std::filesystem::path folder(given);
    if (folder.is_relative()) folder = std::filesystem::path(mi::CurrentFolder()) / folder;
    std::string normal = folder.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return fs_.ResolvedPath(normal);
  }
  std::string UserName() override { return NameOf(::geteuid()); }
  std::string MachineName() override {
    struct utsname names;
    return ::uname(&names) == 0 ? names.nodename : std::string();
  }
  std::string SystemAccount() override { return ::geteuid() == 0 ? "root" : std::string(); }
  // The user's registry file and state folder are found through HOME, unless the XDG variables
  // name them: without either, the installer cannot tell whose they are.
  // Run as root, they must be root's own: another user's (as `sudo -E` leaves HOME) would be
  // written by root.
  std::string CannotStart() override {
    if (!IsSet("HOME") && !(IsSet("XDG_CONFIG_HOME") && IsSet("XDG_STATE_HOME"))) return mi::msg::kNoHome;
    for (const std::string& folder : {mi::FileRegistry::DefaultPath(), mi::StateFolder()}) {
      if (const auto owner = mi::OtherUsersFolder(folder)) return mi::msg::RootInOthersFolder(folder, NameOf(*owner));
    }
    return {};
  }
  mi::Registry& registry() override {
    if (!registry_) registry_ = std::make_unique<mi::FileRegistry>(mi::FileRegistry::DefaultPath());
    return *registry_;
  }
  std::string StateFolder() override { return mi::StateFolder(); }
  const char* HistoryLineEnd() override { return "\n"; }
  int BusyStatus() override { return mi::kExitBusyPosix; }

  // A terminal never waits for anyone: text goes to it, quiet or not.
  void Say(const std::string& text, bool error, bool /*quiet*/, mi::Layout /*layout*/) override {
    std::ostream& out = error ? std::cerr : std::cout;
    out << text << (text.ends_with('\n') ? "" : "\n") << std::flush;
  }
  void Warn(const std::string& text) override { std::cerr << text << '\n'; }
  void Note(const std::string& text) override { std::cout << text << '\n' << std::flush; }

  // The window where there is a desktop to show it on, unless nobody is to be asked anything or
  // only a report is wanted; else the console. Once a stop was asked for, the window's messages
  // go to the console: whoever stopped the run may not be there to close a box.
  mi::UserInterface& Display(bool quiet, bool reports) override {
    if (quiet || reports) return quiet_;
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) window_ = mi::MakeWindowUi();
    if (!window_) return console_;
    stop_aware_ = std::make_unique<mi::StopAwareUi>(*window_, quiet_, mi::ProcessStop());
    return *stop_aware_;
  }
  // Opened without waiting (a pipe named like the log would hang the run) and never through a
  // link; only an ordinary file is a log. Its folder is reached one folder from the other and
  // the file opened in it, so that a link put in the way by another user (root logging into a
  // student's folder) is not followed to a place of their choosing; see OpenFolderOf. A file
  // there that has other names too, in a folder others may write, is not added to: it may be
  // a hard link to a file that is not theirs. The stream then opens that same file through the
  // descriptor's own name.
  std::string OpenLog(std::ofstream& log, const std::string& path) override {
    std::string name, link;
    const mi::Fd folder(mi::OpenFolderOf(path, &name, &link));
    if (folder.get() < 0) {
      if (errno == ELOOP && !link.empty()) {
        return "\"" + link + "\" on the way is a symbolic link in a folder that another user may change; give the "
               "folder itself";
      }
      if (errno == EISDIR) return "it names a folder, not a file";
      return std::strerror(errno);
    }
    bool created = false;
    const mi::Fd fd(mi::OpenOrdinaryFileAt(folder.get(), name, O_WRONLY | O_APPEND, 0644, &created));
    if (fd.get() < 0) {
      if (errno == ELOOP) return "it is a symbolic link";
      if (errno == EINVAL) return "it is not an ordinary file";
      return std::strerror(errno);
    }
    struct stat file, held;
    if (!created && ::fstat(fd.get(), &file) == 0 && file.st_nlink > 1 && ::fstat(folder.get(), &held) == 0 &&
        ((held.st_mode & 022) != 0 || (held.st_uid != 0 && held.st_uid != ::geteuid()))) {
      return "it has other names as well, in a folder that another user may change";
    }
    log.open("/proc/self/fd/" + std::to_string(fd.get()), std::ios::app | std::ios::binary);
    if (!log.is_open()) log.open(path, std::ios::app | std::ios::binary);  // no /proc here
    return log.is_open() ? std::string() : std::strerror(errno);
  }

 private:
  mi::PosixFileSystem fs_;
  std::unique_ptr<mi::FileRegistry> registry_;
  mi::ConsoleUi console_{std::cout, std::cerr};
  mi::QuietUi quiet_{&std::cerr};
  std::unique_ptr<mi::UserInterface> window_;
  std::unique_ptr<mi::StopAwareUi> stop_aware_;
  std::string invoked_as_;  // argv[0]
};

}  // namespace

int main(int argc, char** argv) {
  // Output that cannot be written (a pipe whose reader has gone) is lost, and the installation
  // goes on: the signal would stop it in the middle of its changes.
  ::signal(SIGPIPE, SIG_IGN);
  mi::PrepareHeap(30 << 20);
  PosixHost host(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  return mi::RunProgram(std::vector<std::string>(argv + 1, argv + argc), host);
}
