#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/install_lock.h"
#include "platform/posix/identity_posix.h"
#include "platform/posix/io_posix.h"

namespace mi {
namespace {

// flock's kind of lock for `use`.
int FlockFor(LockUse use) { return (use == LockUse::kRead ? LOCK_SH : LOCK_EX) | LOCK_NB; }

// Opens the lock file, never waiting and never through a link: something else planted at its
// name (a pipe, a link) is refused rather than waited on or followed. To read it, an existing
// file only; to change, made where missing. On failure, `err` says why (ENOENT: there is none).
Fd OpenLockFile(const std::string& path, int flags, mode_t mode, bool make, int* err) {
  bool created = false;
  Fd fd(OpenOrdinaryFile(path, flags, mode, make ? &created : nullptr));
  *err = fd.get() < 0 ? errno : 0;
  return fd;
}

// Why a lock file could not be opened, in plain words where something else stands in its
// place.
Error ReadLockError(int err, const std::string& operation, const std::string& path) {
  if (err != EINVAL && err != ELOOP) return PosixError(err, operation, path);
  return MakeError(ErrorKind::kInvalidInput, operation, path,
                   "something that is not an ordinary file (a link, a pipe or a folder) is in the lock file's place; "
                   "remove it, then try again");
}

// When process `pid` started: its start in clock ticks after the machine's boot (the 22nd field
// of /proc/PID/stat), and the boot's time in /proc/stat.
std::optional<time_t> StartTime(const std::string& pid) {
  std::ifstream stat_file("/proc/" + pid + "/stat");
  std::string stat_line;
  if (!std::getline(stat_file, stat_line)) return std::nullopt;
  const size_t name_end = stat_line.rfind(')');  // the program's name may hold blanks
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream after(stat_line.substr(name_end + 1));
  std::string field;
  for (int i = 3; i <= 22 && (after >> field); ++i) {
  }
  std::ifstream machine("/proc/stat");
  std::string line;
  long long boot = -1;
  while (std::getline(machine, line)) {
    if (line.rfind("btime ", 0) == 0) boot = std::atoll(line.c_str() + 6);
  }
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (boot < 0 || ticks <= 0 || field.empty()) return std::nullopt;
  return static_cast<time_t>(boot + std::atoll(field.c_str()) / ticks);
}

// User `uid` as a person is told of them: their name, or "user N" where they have none.
std::string ShownUser(uid_t uid) {
  const passwd* user = ::getpwuid(uid);
  return user != nullptr ? std::string(user->pw_name) : "user " + std::to_string(uid);
}

// Who holds the lock on the file open at `fd`: the system's table of locks names the process,
// whose folder under /proc names its user and when it started. Empty where it does not tell (a
// lock on another machine's share, no /proc, a process that took it and ended, leaving it to
// another it started). `*user`, when given, takes that process's user.
std::string HolderOf(int fd, std::optional<uid_t>* user = nullptr) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return {};
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 4711 08:01:1234567 0 EOF"
    std::istringstream fields(line);
    std::string number, kind, advisory, access, pid, where;
    if (!(fields >> number >> kind >> advisory >> access >> pid >> where) || kind != "FLOCK") continue;
    const size_t last = where.rfind(':');
    if (last == std::string::npos || where.substr(last + 1) != std::to_string(st.st_ino)) continue;
    struct stat process;
    if (::stat(("/proc/" + pid).c_str(), &process) != 0) continue;
    if (user != nullptr) *user = process.st_uid;
    std::string holder = "user " + UserNameOf(process.st_uid) + ", process " + pid;
    if (const auto started = StartTime(pid)) {
      char since[32];
      struct tm local;
      if (::localtime_r(&*started, &local) != nullptr &&
          std::strftime(since, sizeof since, "%Y-%m-%d %H:%M", &local) > 0) {
        holder += std::string(", since ") + since;
      }
    }
    return holder;
  }
  return {};
}

// All a person is told of a lock found held on the file open at `fd`, at `path`.
InstallLock::Holding HoldingOf(int fd, const std::string& path) {
  InstallLock::Holding holding;
  std::optional<uid_t> user;
  holding.holder = HolderOf(fd, &user);
  if (user) holding.user = ShownUser(*user);
  holding.file = path;
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0) holding.file_owner = ShownUser(st.st_uid);
  return holding;
}

class FileLock : public InstallLock {
 public:
  FileLock(std::string folder, LockUse use) : folder_(std::move(folder)), use_(use) {}
  Result<bool> TryAcquire() override {
    const std::string path = folder_ + "/lock";
    if (use_ == LockUse::kRead) {
      int err = 0;
      fd_ = OpenLockFile(path, O_RDONLY, 0, false, &err);
      if (err == ENOENT) return true;  // no installer of this user's ever held it
      if (err != 0) return ReadLockError(err, "open the lock file", path);
    } else {
      if (int err = MakeUserFolders(folder_); err != 0) {
        return PosixError(err, "create the folder", folder_);
      }
      int err = 0;
      fd_ = OpenLockFile(path, O_RDWR, 0600, true, &err);
      if (err != 0) return ReadLockError(err, "open the lock file", path);
    }
    if (::flock(fd_.get(), FlockFor(use_)) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    return PosixError(errno, "lock the file", path);
  }
  std::string Holder() const override { return HolderOf(fd_.get()); }
  Holding HeldBy() const override { return HoldingOf(fd_.get(), folder_ + "/lock"); }

 private:
  std::string folder_;
  LockUse use_;
  Fd fd_;
};

class CoursesLock : public InstallLock {
 public:
  CoursesLock(const std::string& folder, LockUse use) : use_(use) {
    path_ = folder;
    for (char& c : path_) {
      if (c == '\\') c = '/';
    }
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += ".velquin-lock";
  }
  ~CoursesLock() override {
    if (fd_.get() < 0 || use_ == LockUse::kRead) return;
    ::unlink(path_.c_str());  // while it is still held: whoever opens it next makes a new one
  }

  Result<bool> TryAcquire() override {
    if (use_ == LockUse::kRead) {
      // Shared with other checks; a lock file left by an installer that ended stays as it is.
      int err = 0;
      Fd fd = OpenLockFile(path_, O_RDONLY, 0, false, &err);
      if (err == ENOENT) return true;  // no installer holds it
      if (err != 0) return ReadLockError(err, "lock the folder of the courses", path_);
      if (::flock(fd.get(), FlockFor(use_)) != 0) {
        if (errno == EWOULDBLOCK) {
          holding_ = HoldingOf(fd.get(), path_);
          return false;
        }
        return PosixError(errno, "lock the folder of the courses", path_);
      }
      fd_ = std::move(fd);
      return true;
    }
    for (;;) {
      // Readable by all, so that every user who installs into these courses can lock it.
      int err = 0;
      Fd fd = OpenLockFile(path_, O_RDONLY, 0644, true, &err);
      if (err != 0) return ReadLockError(err, "lock the folder of the courses", path_);
      if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
          holding_ = HoldingOf(fd.get(), path_);
          return false;
        }
        return PosixError(errno, "lock the folder of the courses", path_);
      }
      // The holder before may have removed the file after this one opened it: the lock counts
      // only on the file that is there.
      struct stat held, there;
      if (::fstat(fd.get(), &held) == 0 && ::stat(path_.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
          held.st_ino == there.st_ino) {
        fd_ = std::move(fd);
        return true;
      }
    }
  }

  std::string Holder() const override { return holding_.holder; }
  Holding HeldBy() const override { return holding_; }

 private:
  std::string path_;
  LockUse use_;
  Fd fd_;
  Holding holding_;  // who held it when it was last found held
};

}  // namespace

std::unique_ptr<InstallLock> MakeCoursesLock(const std::string& courses_folder, LockUse use) {
  return std::make_unique<CoursesLock>(courses_folder, use);
}

std::unique_ptr<InstallLock> MakeInstallLock(const std::string& state_folder, LockUse use) {
  return std::make_unique<FileLock>(state_folder, use);
}

}  // namespace mi
