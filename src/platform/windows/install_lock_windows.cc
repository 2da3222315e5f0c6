#include "platform/install_lock.h"
#include "platform/file_ops.h"
#include "platform/windows/file_system_windows.h"
#include "platform/names.h"
#include "platform/windows/util_windows.h"

namespace mi {
namespace {

// An open lock file that no other process may open while it is held.
class FileLock : public InstallLock {
 public:
  FileLock(std::string folder, LockUse use) : folder_(std::move(folder)), use_(use) {}
  ~FileLock() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  Result<bool> TryAcquire() override {
    if (use_ == LockUse::kRead) {
      // Shared with other readers; an installer opens it alone.
      const std::string path = folder_ + "\\lock";
      handle_ = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle_ != INVALID_HANDLE_VALUE) return true;
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
      if (code == ERROR_SHARING_VIOLATION) return false;
      return LastError("open the lock file", path, code);
    }
    WindowsFileSystem fs;
    MI_RETURN_IF_ERROR(CreateMissingFolders(fs, folder_));
    const std::string path = folder_ + "\\lock";
    handle_ = CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) return true;
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return false;
    return LastError("open the lock file", path, code);
  }

 private:
  std::string folder_;
  LockUse use_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A hidden file in the folder, locked by a byte-range lock: such locks hold across processes
// and machines (a network share), and go with the process however it ends. The file stays, so
// that no one locks a file that is on its way out.
class CoursesLock : public InstallLock {
 public:
  CoursesLock(const std::string& folder, LockUse use) : path_(JoinPath(folder, ".velquin-lock")), use_(use) {}
  ~CoursesLock() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  Result<bool> TryAcquire() override {
    const bool read = use_ == LockUse::kRead;
    handle_ = CreateFileW(WidePath(path_).c_str(), GENERIC_READ | (read ? 0 : GENERIC_WRITE),
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          read ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (read && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) return true;  // never locked
      return LastError("lock the folder of the courses", path_, code);
    }
    OVERLAPPED whole{};
    if (LockFileEx(handle_, (read ? 0 : LOCKFILE_EXCLUSIVE_LOCK) | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) return true;
    const DWORD code = GetLastError();
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return false;
    return LastError("lock the folder of the courses", path_, code);
  }

 private:
  std::string path_;
  LockUse use_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<InstallLock> MakeCoursesLock(const std::string& courses_folder, LockUse use) {
  return std::make_unique<CoursesLock>(courses_folder, use);
}

std::unique_ptr<InstallLock> MakeInstallLock(const std::string& state_folder, LockUse use) {
  return std::make_unique<FileLock>(state_folder, use);
}

}  // namespace mi
