#include "platform/posix/io_posix.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/posix/native_path.h"
#include "platform/posix/remove_tree.h"

namespace mi {

ErrorKind KindOfErrno(int err) {
  switch (err) {
    case ENOENT: return ErrorKind::kNotFound;
    case EEXIST: return ErrorKind::kAlreadyExists;
    case ENOTEMPTY: return ErrorKind::kNotEmpty;
    case EACCES: case EPERM: case EROFS: return ErrorKind::kAccessDenied;
    case ENOSPC: case EDQUOT: case EFBIG: return ErrorKind::kNoSpace;
    case ENOTDIR: return ErrorKind::kNotAFolder;
    case EISDIR: return ErrorKind::kIsAFolder;
    case EBUSY: case ETXTBSY: return ErrorKind::kInUse;
    case ENAMETOOLONG: return ErrorKind::kNameTooLong;
    default: return ErrorKind::kIo;
  }
}

Error PosixError(int err, const std::string& operation, const std::string& path) {
  return MakeError(KindOfErrno(err), operation, path, std::strerror(err));
}

// Forgets the number even when close() fails, so that the destructor cannot close a descriptor the
// system has since given to another file. A second call does nothing and returns 0.
int Fd::Close() {
  int rc = 0;
  if (fd_ >= 0) rc = ::close(fd_);
  fd_ = -1;
  return rc;
}

int OpenOrdinaryFile(const std::string& path, int flags, mode_t mode, bool* created) {
  return OpenOrdinaryFileAt(AT_FDCWD, path, flags, mode, created);
}

int OpenOrdinaryFileAt(int folder, const std::string& name, int flags, mode_t mode, bool* created) {
  if (created != nullptr) *created = false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && created != nullptr) {
      fd = ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile: opened as it is, next time
      *created = fd >= 0;
    }
    if (fd < 0) {
      if (errno == ENXIO) errno = EINVAL;  // a pipe that nobody reads, or a device
      return -1;
    }
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (err == 0 && !S_ISREG(st.st_mode)) err = EINVAL;
    if (err != 0) {
      ::close(fd);
      errno = err;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

namespace {

// The components of `path` between its slashes, empty ones and "." left out, in order.
void PushComponents(std::string_view path, std::vector<std::string>* reversed) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    pos = end + 1;
  }
  // Kept last first, so that the next component to walk is at the back.
  reversed->insert(reversed->end(), parts.rbegin(), parts.rend());
}

bool OneOfUs(uid_t uid) { return uid == 0 || uid == ::geteuid(); }

}  // namespace

int OpenFolderOf(const std::string& path, std::string* name, std::string* link) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  if (path.back() == '/') {
    errno = EISDIR;
    return -1;
  }
  std::vector<std::string> rest;  // the components still to walk, the next one last
  PushComponents(path, &rest);
  if (rest.empty()) {
    errno = EISDIR;
    return -1;
  }
  *name = rest.front();  // the file itself, opened by the caller
  rest.erase(rest.begin());
  Fd at(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string walked = path[0] == '/' ? "" : ".";  // the path up to `at`, as the person sees it
  for (int links = 0; !rest.empty();) {
    if (at.get() < 0) return -1;
    const std::string part = std::move(rest.back());
    rest.pop_back();
    Fd next(::openat(at.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (next.get() < 0 || ::fstat(next.get(), &st) != 0) return -1;
    walked += "/" + part;
    if (S_ISDIR(st.st_mode)) {
      at = std::move(next);
      continue;
    }
    if (!S_ISLNK(st.st_mode)) {
      errno = ENOTDIR;
      return -1;
    }
    struct stat folder;
    if (::fstat(at.get(), &folder) != 0) return -1;
    const bool held = OneOfUs(folder.st_uid) &&
                      ((folder.st_mode & 022) == 0 || ((folder.st_mode & S_ISVTX) != 0 && OneOfUs(st.st_uid)));
    if (!held || ++links > 40) {
      *link = walked;
      errno = ELOOP;
      return -1;
    }
    // The target of the very link looked at (read through its descriptor), walked the same way.
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(next.get(), "", target.data(), target.size());
    if (n < 0) return -1;
    target.resize(static_cast<size_t>(n));
    if (target.empty()) {
      errno = ENOENT;
      return -1;
    }
    PushComponents(target, &rest);
    walked.resize(walked.rfind('/'));  // the link's folder, from which a relative target goes on
    if (target[0] == '/') {
      at = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      walked.clear();
    }
  }
  if (at.get() < 0) return -1;
  const int fd = ::fcntl(at.get(), F_DUPFD_CLOEXEC, 0);
  return fd;
}

// write() may take fewer bytes than asked: of 100 bytes with 60 taken, the next round writes the
// 40 from offset 60.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Appends to `out` without clearing it; after a failure, what was read before it stays there.
int ReadAll(int fd, std::string* out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    out->append(buffer, static_cast<size_t>(n));
  }
}

int WriteThenRename(const std::string& temp, const std::string& target, mode_t mode, bool sync,
                    const std::function<int(int fd)>& fill) {
  // The temporary name is the installer's own: whatever stands there goes, itself (a link is
  // removed, never followed). A folder there is removed through descriptors, each of its
  // folders opened beneath the one before without following a link, so that nothing outside
  // it is touched, whatever it holds.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    if (errno != EISDIR && errno != EPERM) return errno;
    const Fd parent(::open(std::string(FolderPart(temp)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) return errno;
    if (const int err = RemoveTree(parent.get(), std::string(NamePart(temp))); err != 0) return err;
  }
  Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) return errno;
  int err = fill(out.get());
  if (err == 0 && ::fchmod(out.get(), mode) != 0) err = errno;
  if (err == 0 && sync && ::fsync(out.get()) != 0) err = errno;
  if (out.Close() != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(temp.c_str());
  return err;
}

int WriteThenLink(const std::string& target, mode_t mode, const std::function<int(int fd)>& fill,
                  Fallback* fallback) {
  *fallback = Fallback::kNone;
  const size_t cut = target.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : target.substr(0, cut);
  Fd out(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (out.get() < 0) {
    *fallback = Fallback::kNoUnnamedFiles;
    // The 0 here does not mean written: callers look at `*fallback` first.
    return 0;
  }
  int err = fill(out.get());
  if (err == 0 && ::fchmod(out.get(), mode) != 0) err = errno;
  if (err != 0) return err;  // the unnamed file goes with its descriptor
  return LinkUnnamed(out, AT_FDCWD, target.c_str(), fallback);
}

int LinkUnnamed(Fd& file, int folder, const char* target, Fallback* fallback) {
  *fallback = Fallback::kNone;
  // An unnamed file is linked in through its name under /proc: linking the descriptor itself
  // takes a privilege.
  char self[48];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.get());
  // The name under /proc is itself a link, so it has to be followed to reach the file. linkat()
  // never replaces an existing target, which gives EEXIST instead.
  if (::linkat(AT_FDCWD, self, folder, target, AT_SYMLINK_FOLLOW) != 0) {
    *fallback = errno == EEXIST ? Fallback::kNameTaken : Fallback::kCannotLink;
    return 0;
  }
  if (file.Close() != 0) {
    const int err = errno;
    ::unlinkat(folder, target, 0);
    return err;
  }
  return 0;
}

int CopyContent(int in, const struct stat& source, int out) {
  if (!S_ISREG(source.st_mode)) return EINVAL;
  char buffer[1 << 16];
  off_t at = 0;
  while (at < source.st_size) {
    const ssize_t n = ::pread(in, buffer, sizeof buffer, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) return errno;
    at += n;
  }
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  ::futimens(out, times);
  return 0;
}

namespace {

// `err`, an open's failure at the name `part` in the folder open at `at`, as the open should
// tell it: a link standing where a folder was asked for is said as a link (ELOOP), not as no
// folder (ENOTDIR). Sets errno.
void SayLinkAsLink(int at, const std::string& part, int err) {
  struct stat st;
  errno = err == ENOTDIR && ::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) ? ELOOP
                                                                                                                 : err;
}

}  // namespace

int OpenBeneathNoLinks(int root, const std::string& relative, int flags) {
  struct open_how how {};
  how.flags = static_cast<uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
  if (fd >= 0) return static_cast<int>(fd);
  if (errno == ENOTDIR && (flags & O_DIRECTORY) != 0) {
    // A folder asked for, and a link at its name (not followed): said as the link it is.
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    const Fd there(static_cast<int>(::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how)));
    struct stat st;
    errno = there.get() >= 0 && ::fstat(there.get(), &st) == 0 && S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
    return -1;
  }
  if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return -1;
  // An older kernel: each folder on the way opened from the one before, never through a link.
  Fd at(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  size_t pos = 0;
  for (;;) {
    if (at.get() < 0) return -1;
    size_t end = relative.find('/', pos);
    const bool last = end == std::string::npos;
    if (last) end = relative.size();
    const std::string part = relative.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() && !last) continue;
    if (part.empty() || part == "." || part == "..") {
      errno = EXDEV;
      return -1;
    }
    if (last) {
      const int opened = ::openat(at.get(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
      if (opened < 0) SayLinkAsLink(at.get(), part, errno);
      return opened;
    }
    Fd next(::openat(at.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      SayLinkAsLink(at.get(), part, errno);
      return -1;
    }
    at = std::move(next);
  }
}

Replaced WhatIsReplaced(const std::string& path, mode_t mode_when_new) {
  Replaced replaced;
  replaced.target = path;
  replaced.mode = mode_when_new;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    replaced.target = real;
    std::free(real);
  } else {
    // A link to a file not written yet: the file goes where the link points.
    std::string link(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    // A link text that fills the whole buffer may have been cut short, so it is not used and the
    // target stays `path`.
    if (n > 0 && static_cast<size_t>(n) < link.size()) {
      link.resize(static_cast<size_t>(n));
      const size_t cut = path.find_last_of('/');
      // A relative link counts from the folder it lies in: "/a/conf" pointing to "b" gives "/a/b".
      replaced.target = link[0] == '/' || cut == std::string::npos ? link : path.substr(0, cut + 1) + link;
    }
  }
  struct stat st;
  if (::stat(replaced.target.c_str(), &st) == 0) {
    replaced.mode = st.st_mode & 07777;
    replaced.uid = st.st_uid;
    replaced.gid = st.st_gid;
  }
  return replaced;
}

void KeepOwner(int fd, const Replaced& replaced) {
  if (replaced.uid == static_cast<uid_t>(-1)) return;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_uid == replaced.uid && st.st_gid == replaced.gid) return;
  (void)::fchown(fd, replaced.uid, replaced.gid);  // only root may give a file away
}

int MakeUserFolders(const std::string& folder) {
  // Starts at 1 to pass over a leading slash: "/a/b" makes "/a", then "/a/b". Folders already
  // there keep their mode.
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos == folder.size() || folder[pos] == '/') {
      const std::string part = folder.substr(0, pos);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
  }
  return 0;
}

std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value != '\0') return value;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/" + fallback;
}

std::optional<uid_t> OtherUsersFolder(const std::string& folder) {
  if (::geteuid() != 0) return std::nullopt;
  std::string at = folder;
  struct stat st;
  // Climbs to the nearest name that exists: "/home/u/x/y" becomes "/home/u/x", then "/home/u". A
  // link counts by its own owner, not that of what it points to.
  while (::lstat(at.c_str(), &st) != 0) {
    const size_t cut = at.find_last_of('/');
    if (cut == std::string::npos || cut == 0) return std::nullopt;
    at.resize(cut);
  }
  if (st.st_uid == 0) return std::nullopt;
  return st.st_uid;
}

}  // namespace mi
