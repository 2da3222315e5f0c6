// Folders held open while they are used (a run's own journal folder, a stopped run's found
// beside the courses).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/posix/file_system_posix.h"
#include "platform/posix/identity_posix.h"
#include "platform/posix/native_path.h"
#include "platform/posix/ownership_posix.h"

namespace mi {
namespace {

Error HoldError(int err, const std::string& path) {
  if (err == ENOENT) return MakeError(ErrorKind::kNotFound, "open the folder", path, "it does not exist");
  if (err == ELOOP || err == ENOTDIR) {
    return MakeError(ErrorKind::kInvalidInput, "open the folder", path, "it is a link or no folder");
  }
  return PosixError(err, "open the folder", path);
}

}  // namespace

PosixFileSystem::Held* PosixFileSystem::HeldFolder(std::string_view native_folder) {
  if (held_.empty()) return nullptr;  // most runs hold none: asked on every change, cheaply
  auto it = held_.find(native_folder);
  return it == held_.end() ? nullptr : &it->second;
}

bool PosixFileSystem::PinHeld(const Held& held, std::string_view native_folder, std::string_view leaf,
                              std::string* pinned) {
  // The name must still lead to the folder held: one moved away and replaced is not used, and
  // neither is the one that took its place.
  std::string_view relative;
  struct stat there;
  const int rc = confine_.Beneath(native_folder, &relative)
                     ? ::fstatat(confine_.root_fd(), std::string(relative).c_str(), &there, AT_SYMLINK_NOFOLLOW)
                     : ::lstat(std::string(native_folder).c_str(), &there);
  if (rc != 0 || there.st_dev != held.dev || there.st_ino != held.ino) {
    errno = ESTALE;
    return false;
  }
  if (leaf.empty() || leaf == "." || leaf == "..") {
    errno = EXDEV;
    return false;
  }
  if (!confine_.proc()) {
    pinned->assign(native_folder);
    *pinned += '/';
  } else {
    *pinned = "/proc/self/fd/" + std::to_string(held.fd.get()) + "/";
  }
  *pinned += leaf;
  return true;
}

void PosixFileSystem::ReleaseHeld(std::string_view native) {
  for (auto it = held_.begin(); it != held_.end();) {
    std::string_view relative;
    it = it->first == native || LiesBelow(native, it->first, &relative) ? held_.erase(it) : std::next(it);
  }
}

Result<HeldFolderInfo> PosixFileSystem::HoldFolder(const std::string& path) {
  const std::string native = WithoutTrailingSlashes(Resolve(path));
  std::string pinned;
  if (!Pin(native, &pinned)) return HoldError(errno, DisplayPath(path));
  // O_PATH: a folder that this user may not read is held all the same, to be told whose it is.
  Fd fd(::open(pinned.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    int err = errno;
    struct stat st;
    if (err == ENOTDIR && ::lstat(pinned.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) err = ELOOP;
    return HoldError(err, DisplayPath(path));
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return PosixError(errno, "open the folder", DisplayPath(path));
  identity_.NoteGroup(st.st_uid, st.st_gid);
  HeldFolderInfo info{OwnerOf(st.st_uid), std::nullopt};
  struct statx made {};
  if (::statx(fd.get(), "", AT_EMPTY_PATH, STATX_BTIME, &made) == 0 && (made.stx_mask & STATX_BTIME) != 0) {
    info.made = made.stx_btime.tv_sec;
  }
  held_.insert_or_assign(native, Held{std::move(fd), st.st_dev, st.st_ino});
  return info;
}

Status PosixFileSystem::CreatePrivateFolder(const std::string& path) {
  const std::string native = WithoutTrailingSlashes(Resolve(path));
  std::string pinned;
  if (!Pin(native, &pinned)) return PosixError(errno, "create the folder", DisplayPath(path));
  if (::mkdir(pinned.c_str(), 0700) != 0) return PosixError(errno, "create the folder", DisplayPath(path));
  names_.Noted(native, true);
  // Held from the moment it is made: what stands at the name then must be the folder made, this
  // user's and no one else's to change.
  Fd fd(::open(pinned.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || st.st_uid != CurrentFileUser() || (st.st_mode & 0077) != 0) {
    return MakeError(ErrorKind::kAlreadyExists, "create the folder", DisplayPath(path),
                     "another folder was put in its place as it was made");
  }
  held_.insert_or_assign(native, Held{std::move(fd), st.st_dev, st.st_ino});
  return Status::Ok();
}

}  // namespace mi
