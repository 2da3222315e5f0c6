#include "platform/posix/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/atomic_write_posix.h"
#include "platform/posix/io_posix.h"

namespace mi {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the folder `name` in `dir_fd`, which `seen` (fstatat without following) says is a
// folder: never through a link, and only when what opened is what was looked at. -1 with errno
// set otherwise (ELOOP or ENOTDIR: a link or something else is there now; ESTALE: another
// folder is).
int OpenSeenFolder(int dir_fd, const std::string& name, const struct stat& seen) {
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat held;
  const int err = ::fstat(fd, &held) != 0 ? errno : SameFile(seen, held) ? 0 : ESTALE;
  if (err == 0) return fd;
  ::close(fd);
  errno = err;
  return -1;
}

// The names in the open folder `fd` but "." and "..", read through a descriptor of its own so
// that `fd` stays open and positioned as it was.
int ReadNames(int fd, std::vector<std::string>* names) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return errno;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    const int err = errno;
    ::close(copy);
    return err;
  }
  ::rewinddir(dir);
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  return err;
}

std::string Below(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + "/" + name;
}

class Walk {
 public:
  explicit Walk(const TreeWalkHook& hook) : hook_(hook) {}

  // Looks for a read-only file in the open folder `fd`.
  int FindReadOnly(int fd, const std::string& relative, bool* found) {
    std::vector<std::string> names;
    if (const int err = ReadNames(fd, &names); err != 0) return err;
    if (hook_) hook_(TreeWalkPoint::kListed, relative);
    for (const std::string& name : names) {
      struct stat st;
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;
        return errno;
      }
      if (IsReadOnlyFile(st)) {
        *found = true;
        return 0;
      }
      if (!S_ISDIR(st.st_mode)) continue;
      if (hook_) hook_(TreeWalkPoint::kLookedAt, Below(relative, name));
      Fd sub(OpenSeenFolder(fd, name, st));
      if (sub.get() < 0) {
        if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) continue;  // gone, or a link now: not walked
        return errno;
      }
      if (const int err = FindReadOnly(sub.get(), Below(relative, name), found); err != 0 || *found) return err;
    }
    return 0;
  }

  // Empties the open folder `fd`, then removes it from `parent_fd` as `name`, checking that the
  // name still stands for it.
  int Remove(int parent_fd, const std::string& name, int fd, const struct stat& held, const std::string& relative) {
    std::vector<std::string> names;
    if (const int err = ReadNames(fd, &names); err != 0) return err;
    if (hook_) hook_(TreeWalkPoint::kListed, relative);
    for (const std::string& entry : names) {
      if (const int err = RemoveEntry(fd, entry, Below(relative, entry)); err != 0) return err;
    }
    struct stat there;
    if (::fstatat(parent_fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!SameFile(there, held)) return ESTALE;  // another folder stands at its name now: not ours to remove
    if (::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0) return errno == EEXIST ? ENOTEMPTY : errno;
    return 0;
  }

  // Removes the entry `name` of the open folder `fd`: a folder with everything in it, anything
  // else (a link too) itself.
  int RemoveEntry(int fd, const std::string& name, const std::string& relative) {
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) {
      if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) return 0;
      if (errno != EISDIR && errno != EPERM) return errno;
      // A folder was put in its place meanwhile: looked at again, below.
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
      if (!S_ISDIR(st.st_mode)) return EISDIR;
    }
    if (hook_) hook_(TreeWalkPoint::kLookedAt, relative);
    Fd sub(OpenSeenFolder(fd, name, st));
    if (sub.get() < 0) {
      if (errno == ENOENT) return 0;
      if (errno != ELOOP && errno != ENOTDIR) return errno;
      // Swapped for a link (or a file) after it was looked at: that goes itself, unfollowed.
      if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) return 0;
      return errno;
    }
    return Remove(fd, name, sub.get(), st, relative);
  }

 private:
  const TreeWalkHook& hook_;
};

// Opens the top folder `name` in `parent_fd`, which must be a folder and no link.
int OpenTop(int parent_fd, const std::string& name, struct stat* st) {
  if (::fstatat(parent_fd, name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (S_ISLNK(st->st_mode)) {
    errno = ELOOP;
    return -1;
  }
  if (!S_ISDIR(st->st_mode)) {
    errno = ENOTDIR;
    return -1;
  }
  return OpenSeenFolder(parent_fd, name, *st);
}

}  // namespace

int TreeHoldsReadOnlyFile(int parent_fd, const std::string& name, bool* found, const TreeWalkHook& hook) {
  *found = false;
  struct stat st;
  Fd top(OpenTop(parent_fd, name, &st));
  if (top.get() < 0) return errno;
  return Walk(hook).FindReadOnly(top.get(), "", found);
}

int RemoveTree(int parent_fd, const std::string& name, const TreeWalkHook& hook) {
  struct stat st;
  Fd top(OpenTop(parent_fd, name, &st));
  if (top.get() < 0) return errno;
  return Walk(hook).Remove(parent_fd, name, top.get(), st, "");
}

}  // namespace mi
