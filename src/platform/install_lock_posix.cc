/*
 * Holds a non-blocking flock on a file named "lock" in the given folder, making the folder first.
 * The lock lasts as long as the descriptor, which the destructor closes, or the system when the
 * process ends.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/install_lock.h"

namespace mi {
namespace {

class FileLock : public InstallLock {
 public:
  explicit FileLock(std::string folder) : folder_(std::move(folder)) {}
  ~FileLock() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Result<bool> TryAcquire() override {
    // Starts at 1 to pass over a leading slash: "/a/b" makes "/a", then "/a/b". Folders already
    // there are accepted.
    for (size_t pos = 1; pos <= folder_.size(); ++pos) {
      if (pos == folder_.size() || folder_[pos] == '/') {
        const std::string part = folder_.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
          return MakeError(ErrorKind::kIo, "create the folder", part, std::strerror(errno));
        }
      }
    }
    const std::string path = folder_ + "/lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return MakeError(ErrorKind::kIo, "open the lock file", path, std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    // Held through another descriptor: an ordinary answer, not an error.
    if (errno == EWOULDBLOCK) return false;
    return MakeError(ErrorKind::kIo, "lock the file", path, std::strerror(errno));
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
