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

}  // namespace

std::unique_ptr<InstallLock> MakeInstallLock(const std::string& state_folder) {
  return std::make_unique<FileLock>(state_folder);
}

}  // namespace mi
