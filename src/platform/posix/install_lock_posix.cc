#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/install_lock.h"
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
        if (errno == EWOULDBLOCK) return false;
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
  LockUse use_;
  Fd fd_;
};

}  // namespace

std::unique_ptr<InstallLock> MakeCoursesLock(const std::string& courses_folder, LockUse use) {
  return std::make_unique<CoursesLock>(courses_folder, use);
}

std::unique_ptr<InstallLock> MakeInstallLock(const std::string& state_folder, LockUse use) {
  return std::make_unique<FileLock>(state_folder, use);
}

}  // namespace mi
