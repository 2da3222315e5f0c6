/*
 * Keeps registry values in one text file. Each read parses the whole file afresh, and both kinds
 * of write go through Update, which edits the parsed text and swaps in a complete new file.
 * Writers exclude one another with flock on a separate lock file; readers take no lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_registry.h"
#include "platform/posix_folders.h"
#include "platform/reg_file.h"

namespace mi {
namespace {

constexpr char kWhat[] = "update the registry file";

// Takes the error number as an argument because a close or unlink made before the error is built
// may overwrite errno.
Error SystemError(int err, const std::string& operation, const std::string& path) {
  const ErrorKind kind = err == ENOSPC ? ErrorKind::kNoSpace
                         : (err == EACCES || err == EPERM || err == EROFS) ? ErrorKind::kAccessDenied
                                                                            : ErrorKind::kIo;
  return MakeError(kind, operation, path, std::strerror(err));
}

std::string Folder(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? "." : path.substr(0, cut);
}

Result<std::string> ReadAll(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file reads as empty text, so the first write needs no special case.
    if (errno == ENOENT) return std::string();
    return SystemError(errno, "read the registry file", path);
  }
  std::string data;
  char buffer[8192];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return SystemError(err, "read the registry file", path);
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace

std::string FileRegistry::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // An empty XDG_CONFIG_HOME counts as unset.
  if (config != nullptr && *config != '\0') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.config";
  }
  return base + "/velquin/registry.reg";
}

Result<std::optional<RegistryValue>> FileRegistry::Read(const std::string& key, const std::string& name) {
  MI_ASSIGN_OR_RETURN(std::string text, ReadAll(path_));
  return RegFile::Parse(text).Get(key, name);
}

Result<std::string> FileRegistry::Capture(const std::string& key, const std::string& name) {
  MI_ASSIGN_OR_RETURN(std::string text, ReadAll(path_));
  return RegFile::Parse(text).Capture(key, name);
}

Status FileRegistry::WriteString(const std::string& key, const std::string& name, const std::string& text) {
  return Update([&](RegFile& file) { file.SetString(key, name, text); });
}

Status FileRegistry::Restore(const std::string& key, const std::string& name, const std::string& capture) {
  return Update([&](RegFile& file) { file.Restore(key, name, capture); });
}

// `change` may run twice, each time on a freshly parsed file, so it must depend on nothing its
// first run altered.
template <typename Change>
Status FileRegistry::Update(Change change) {
  {
    // A change that changes nothing (putting back a value that was never written) needs
    // neither the lock nor a new file.
    MI_ASSIGN_OR_RETURN(std::string current, ReadAll(path_));
    RegFile file = RegFile::Parse(current);
    change(file);
    if (file.Text() == current) return Status::Ok();
  }
  if (int err = MakeUserFolders(Folder(path_)); err != 0) return SystemError(err, kWhat, path_);
  // Writers take turns through a lock file beside the registry file; the file itself is
  // replaced by a rename, so readers always see a whole file.
  const std::string lock_path = path_ + ".lock";
  const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return SystemError(errno, kWhat, lock_path);
  // Closing the descriptor releases the lock on every return path. The lock file itself stays: if
  // it were deleted, a waiting writer could lock the old file while another locks a new one.
  struct Unlock {
    int fd;
    ~Unlock() { ::close(fd); }
  } unlock{lock};
  while (::flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) return SystemError(errno, kWhat, lock_path);
  }
  // Read again under the lock: another writer may have replaced the file since the first look, and
  // its values would be lost.
  MI_ASSIGN_OR_RETURN(std::string current, ReadAll(path_));
  RegFile file = RegFile::Parse(current);
  change(file);
  const std::string data = file.Text();
  if (data == current) return Status::Ok();

  // One fixed name is enough because the lock is held; O_TRUNC clears what a stopped run left.
  const std::string temp = path_ + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return SystemError(errno, kWhat, temp);
  size_t done = 0;
  int err = 0;
  // A write may take only part: if 4096 of 10000 bytes go out, the next starts at 4096 with 5904
  // left.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so that the final name does not come to stand for content not yet
  // on disk. The first error is kept and skips the rename, leaving the old file in place.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path_.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return SystemError(err, kWhat, path_);
  }
  return Status::Ok();
}

}  // namespace mi
