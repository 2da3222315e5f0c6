// Folders held open while they are used (a run's own journal folder, a stopped run's found
// beside the courses), and whose rights the file system acts with.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "platform/posix/file_system_posix.h"
#include "platform/posix/identity_posix.h"
#include "platform/posix/native_path.h"

namespace mi {
namespace {

Error HoldError(int err, const std::string& path) {
  if (err == ENOENT) return MakeError(ErrorKind::kNotFound, "open the folder", path, "it does not exist");
  if (err == ELOOP || err == ENOTDIR) {
    return MakeError(ErrorKind::kInvalidInput, "open the folder", path, "it is a link or no folder");
  }
  return PosixError(err, "open the folder", path);
}

Owner OwnerOf(uid_t uid) { return Owner{std::to_string(uid), UserNameOf(uid)}; }

}  // namespace

PosixFileSystem::Held* PosixFileSystem::HeldFolder(std::string_view native_folder) {
  auto it = held_.find(native_folder);
  return it == held_.end() ? nullptr : &it->second;
}

bool PosixFileSystem::PinHeld(const Held& held, std::string_view native_folder, std::string_view leaf,
                              std::string* pinned) {
  // The name must still lead to the folder held: one moved away and replaced is not used, and
  // neither is the one that took its place.
  std::string_view relative;
  struct stat there;
  const int rc = Beneath(native_folder, &relative)
                     ? ::fstatat(root_fd_.get(), std::string(relative).c_str(), &there, AT_SYMLINK_NOFOLLOW)
                     : ::lstat(std::string(native_folder).c_str(), &there);
  if (rc != 0 || there.st_dev != held.dev || there.st_ino != held.ino) {
    errno = ESTALE;
    return false;
  }
  if (leaf.empty() || leaf == "." || leaf == "..") {
    errno = EXDEV;
    return false;
  }
  if (!proc_) {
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
    const std::string_view folder = it->first;
    const bool below = folder == native || (folder.size() > native.size() && folder.compare(0, native.size(), native) == 0 &&
                                            folder[native.size()] == '/');
    it = below ? held_.erase(it) : std::next(it);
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
  groups_seen_[st.st_uid] = st.st_gid;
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
  Noted(native, true);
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

Owner PosixFileSystem::ActingAs() { return OwnerOf(CurrentFileUser()); }

Status PosixFileSystem::ActAs(const Owner& owner) {
  const uid_t now = CurrentFileUser();
  if (owner.id == std::to_string(now)) return Status::Ok();
  char* end = nullptr;
  const unsigned long uid = std::strtoul(owner.id.c_str(), &end, 10);
  if (!as_root_ || owner.id.empty() || *end != '\0') {
    return MakeError(ErrorKind::kAccessDenied, "act as the user", owner.name, "only an administrator may");
  }
  (void)OwnIdentity();  // known before the first switch away from it
  const auto seen = groups_seen_.find(static_cast<uid_t>(uid));
  const FileIdentity identity =
      IdentityOf(static_cast<uid_t>(uid), seen != groups_seen_.end() ? seen->second : static_cast<gid_t>(uid));
  if (!SwitchFileIdentity(identity)) return PosixError(errno, "act as the user", owner.name);
  acting_other_ = true;
  return Status::Ok();
}

void PosixFileSystem::ActAsSelf() {
  if (!acting_other_) return;
  BackToOwnIdentity();
  acting_other_ = false;
}

PosixFileSystem::CourseScope PosixFileSystem::ActForCourse(const std::string& native_target) {
  if (!as_root_ || acting_other_ || root_.empty()) return CourseScope();
  std::string_view relative;
  if (!Beneath(native_target, &relative)) return CourseScope();
  if (!held_.empty() && HeldFolder(FolderPart(native_target)) != nullptr) return CourseScope();
  // The course folder's owner; directly in the folder of the courses, that folder's.
  const size_t cut = relative.find('/');
  struct stat st;
  const int rc = cut == std::string_view::npos
                     ? ::fstat(root_fd_.get(), &st)
                     : ::fstatat(root_fd_.get(), std::string(relative.substr(0, cut)).c_str(), &st, AT_SYMLINK_NOFOLLOW);
  if (rc != 0 || !S_ISDIR(st.st_mode) || st.st_uid == 0) return CourseScope();
  (void)OwnIdentity();  // known before the first switch away from it
  // Looked up once for each owner: a course's copies are thousands.
  auto known = course_owners_.find(st.st_uid);
  if (known == course_owners_.end()) known = course_owners_.emplace(st.st_uid, IdentityOf(st.st_uid, st.st_gid)).first;
  const FileIdentity& identity = known->second;
  if (!SwitchFileIdentity(identity)) return CourseScope();
  return CourseScope(this);
}

const FileIdentity& PosixFileSystem::OwnIdentity() {
  if (!own_identity_) {
    FileIdentity own{::geteuid(), ::getegid(), {}};
    const int count = ::getgroups(0, nullptr);
    own.groups.resize(count > 0 ? count : 0);
    if (count > 0 && ::getgroups(count, own.groups.data()) < 0) own.groups.clear();
    own_identity_ = std::move(own);
  }
  return *own_identity_;
}

void PosixFileSystem::BackToOwnIdentity() { (void)SwitchFileIdentity(OwnIdentity()); }

PosixFileSystem::CourseScope& PosixFileSystem::CourseScope::operator=(CourseScope&& other) noexcept {
  if (this != &other) {
    if (fs_ != nullptr) fs_->BackToOwnIdentity();
    fs_ = other.fs_;
    other.fs_ = nullptr;
  }
  return *this;
}

PosixFileSystem::CourseScope::~CourseScope() {
  if (fs_ != nullptr) fs_->BackToOwnIdentity();
}

}  // namespace mi
