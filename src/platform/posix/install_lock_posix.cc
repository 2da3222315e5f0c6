#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/install_lock.h"
#include "platform/posix/io_posix.h"

namespace mi {
namespace {

class FileLock : public InstallLock {
 public:
  explicit FileLock(std::string folder) : folder_(std::move(folder)) {}
  ~FileLock() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Result<bool> TryAcquire() override {
    if (int err = MakeUserFolders(folder_); err != 0) {
      return PosixError(err, "create the folder", folder_);
    }
    const std::string path = folder_ + "/lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return PosixError(errno, "open the lock file", path);
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    return PosixError(errno, "lock the file", path);
  }

 private:
  std::string folder_;
  int fd_ = -1;
};

class CoursesLock : public InstallLock {
 public:
  explicit CoursesLock(const std::string& folder) {
    path_ = folder;
    for (char& c : path_) {
      if (c == '\\') c = '/';
    }
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += ".velquin-lock";
  }
  ~CoursesLock() override {
    if (fd_.get() < 0) return;
    ::unlink(path_.c_str());  // while it is still held: whoever opens it next makes a new one
  }

  Result<bool> TryAcquire() override {
    for (;;) {
      // Readable by all, so that every user who installs into these courses can lock it.
      Fd fd(::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
      if (fd.get() < 0) return PosixError(errno, "lock the folder of the courses", path_);
      if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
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

 private:
  std::string path_;
  Fd fd_;
};

}  // namespace

std::unique_ptr<InstallLock> MakeCoursesLock(const std::string& courses_folder) {
  return std::make_unique<CoursesLock>(courses_folder);
}

std::unique_ptr<InstallLock> MakeInstallLock(const std::string& state_folder) {
  return std::make_unique<FileLock>(state_folder);
}

}  // namespace mi
