// Changes beneath the folder of the courses and reads beneath the package folder, each through
// folders opened beneath it, following no link; and the file system's calls that reach their
// paths so.
#include "platform/posix/confine_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/file_system_posix.h"
#include "platform/posix/native_path.h"

namespace mi {

int OpenBeneath(int root, const std::string& relative) {
  // The root itself: a duplicate, so that the caller can close what it gets without closing root.
  if (relative.empty()) return ::fcntl(root, F_DUPFD_CLOEXEC, 0);
  return OpenBeneathNoLinks(root, relative, O_PATH | O_DIRECTORY);
}

Error PinError(int err, const std::string& operation, const std::string& path) {
  if (err == ELOOP) {
    return MakeError(ErrorKind::kInvalidInput, operation, ToSlashes(path),
                     "a folder on its way is a link, and the installer changes nothing through a link");
  }
  if (err == EXDEV) {
    return MakeError(ErrorKind::kInvalidInput, operation, ToSlashes(path), "it leads out of the folder of the courses");
  }
  if (err == ESTALE) {
    return MakeError(ErrorKind::kInvalidInput, operation, ToSlashes(path),
                     "its folder was moved away and another put in its place meanwhile");
  }
  return SystemError(err, operation, path);
}

void Confinement::ConfineChanges(const std::string& native) {
  Fd root(::open(native.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  // An earlier confinement stays as it was; without one root_ stays empty, and Pin hands paths
  // back unchanged.
  if (root.get() < 0) return;  // not there: nothing below it is changed
  root_ = native;
  root_fd_ = std::move(root);
  // The kept folder was opened relative to the earlier root and must not answer for the new one.
  pinned_fd_ = Fd();
  pinned_dir_.clear();
  // Where /proc is not mounted, the folders on the way are checked, not held.
  struct stat st;
  proc_ = ::stat(("/proc/self/fd/" + std::to_string(root_fd_.get())).c_str(), &st) == 0;
}

void Confinement::ConfineReads(const std::string& native) {
  // Set even where the open below fails, so that BeneathReads still claims these paths and
  // OpenBeneathReads refuses them with ENOENT.
  read_root_ = native;
  // Not there: nothing below it can be opened, which every read then says.
  read_root_fd_ = Fd(::open(native.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool Confinement::Beneath(std::string_view native, std::string_view* relative) const {
  return !root_.empty() && LiesBelow(root_, native, relative);
}

bool Confinement::BeneathReads(std::string_view native, std::string_view* relative) const {
  std::string_view below;
  // The folder of the changes wins where the two overlap: with reads below /p and changes below
  // /p/c, /p/y is claimed here and /p/c/x is not.
  return !read_root_.empty() && !Beneath(native, &below) && LiesBelow(read_root_, native, relative);
}

// The descriptor stays owned by this object: the caller must not close it, and a call for another
// folder replaces it.
int Confinement::FolderBeneath(std::string_view relative) {
  if (relative.empty()) return root_fd_.get();
  if (pinned_fd_.get() >= 0 && relative == pinned_dir_) {
    // Still the folder there now (someone may have moved it, or this run removed it).
    struct stat held, there;
    // A descriptor follows its folder through a rename, so its inode and device are compared with
    // what the path names now. A link put in the folder's place is looked at itself, not followed,
    // and so does not match.
    if (::fstat(pinned_fd_.get(), &held) == 0 &&
        ::fstatat(root_fd_.get(), pinned_dir_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_ino == there.st_ino && held.st_dev == there.st_dev) {
      return pinned_fd_.get();
    }
  }
  // If the open fails, pinned_fd_ stays at -1, and the next call for the same folder tries afresh
  // instead of using the kept one.
  pinned_fd_ = Fd();
  pinned_dir_.assign(relative);
  pinned_fd_ = Fd(OpenBeneath(root_fd_.get(), pinned_dir_));
  return pinned_fd_.get();
}

// The path may name a descriptor by its number, as in "/proc/self/fd/7/c.txt", so it must be used
// before another Pin replaces that descriptor.
bool Confinement::Pin(const std::string& native, std::string* pinned) {
  std::string_view relative;
  if (!Beneath(native, &relative)) {
    *pinned = native;
    return true;
  }
  // "a/b/c.txt" gives the folder "a/b" and the leaf "c.txt"; "c.txt" alone gives an empty folder,
  // which is the root.
  const size_t cut = relative.find_last_of('/');
  const std::string_view leaf = cut == std::string_view::npos ? relative : relative.substr(cut + 1);
  // The system resolves the leaf after the folder is pinned, so ".." there would step out of it.
  if (leaf.empty() || leaf == "." || leaf == "..") {
    errno = EXDEV;
    return false;
  }
  const int folder = FolderBeneath(cut == std::string_view::npos ? std::string_view() : relative.substr(0, cut));
  if (folder < 0) return false;
  if (!proc_) {
    *pinned = native;
    return true;
  }
  *pinned = "/proc/self/fd/" + std::to_string(folder) + "/";
  *pinned += leaf;
  return true;
}

int Confinement::OpenBeneathReads(std::string_view relative, int flags) const {
  if (read_root_fd_.get() < 0) {
    errno = ENOENT;
    return -1;
  }
  return OpenBeneathNoLinks(read_root_fd_.get(), std::string(relative), flags);
}

void PosixFileSystem::ConfineBelow(const std::string& folder) {
  confine_.ConfineChanges(WithoutTrailingSlashes(Resolve(folder)));
}

void PosixFileSystem::ConfineReadsBelow(const std::string& folder) {
  confine_.ConfineReads(WithoutTrailingSlashes(Resolve(folder)));
}

bool PosixFileSystem::BeneathReads(std::string_view native, std::string_view* relative) {
  std::string_view below;
  if (!confine_.BeneathReads(native, &below)) return false;
  // A held folder keeps to its own.
  if (HeldFolder(FolderPart(native)) != nullptr) return false;
  *relative = below;
  return true;
}

bool PosixFileSystem::Pin(const std::string& native, std::string* pinned) {
  const std::string_view folder = FolderPart(native);
  // Asked before the confinement, so that a path in a held folder goes through that folder even
  // below the folder of the changes.
  if (const Held* held = HeldFolder(folder)) return PinHeld(*held, folder, NamePart(native), pinned);
  return confine_.Pin(native, pinned);
}

int PosixFileSystem::OpenNative(const std::string& native, int flags) {
  std::string_view relative;
  if (BeneathReads(native, &relative)) return confine_.OpenBeneathReads(relative, flags);
  std::string pinned;
  if (!Pin(native, &pinned)) return -1;
  return ::open(pinned.c_str(), flags | O_CLOEXEC);
}

int PosixFileSystem::OpenResolved(const std::string& path, int flags) {
  const int fd = OpenNative(ToSlashes(path), flags);
  // Only a missing name is looked up again; a refusal such as ELOOP or EXDEV is final.
  if (fd >= 0 || errno != ENOENT) return fd;
  // A folder or the file in another letter case.
  return OpenNative(Resolve(path), flags);
}

// Opened on first use and kept in names, but only if its inode is the one recorded there.
// Otherwise the result is AT_FDCWD, with which a relative name is looked up from the current
// folder, so only an absolute path still reaches the same place.
int PosixFileSystem::OpenFolder(WindowsNames::Names& names, std::string_view dir) {
  if (names.folder.get() < 0) {
    std::string_view relative;
    Fd opened(confine_.Beneath(dir, &relative) ? OpenBeneath(confine_.root_fd(), std::string(relative))
                                               : ::open(std::string(dir).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (opened.get() >= 0 && ::fstat(opened.get(), &st) == 0 && st.st_ino == names.inode) {
      names.folder = std::move(opened);
    }
  }
  return names.folder.get() >= 0 ? names.folder.get() : AT_FDCWD;
}

}  // namespace mi
