// Whose rights the file system acts with, and the mode and owner of a file kept and given back.
#include "platform/posix/ownership_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/file_system_posix.h"
#include "platform/posix/native_path.h"

namespace mi {

// Two kinds of switch run through ActingIdentity: ActAs lasts until ActAsSelf, while
// ForCourseOwner lasts as long as the Scope it returns. Both have Own() record the process's
// identity before they switch, because BackToOwn returns to that record. ActForCourse takes the
// owner from the course's folder and stays out while ActAs is in force, so that the end of a scope
// cannot cancel the longer switch. Attributes and RestoreAttributes are a pair: the first writes
// mode, uid and gid as text, the second parses that text and applies it.
Owner OwnerOf(uid_t uid) { return Owner{std::to_string(uid), UserNameOf(uid)}; }

Status ActingIdentity::ActAs(const Owner& owner) {
  const uid_t now = CurrentFileUser();
  // Already this user: acting_other_ stays as it was, so a later ActAsSelf undoes only a switch
  // that ActAs made.
  if (owner.id == std::to_string(now)) return Status::Ok();
  char* end = nullptr;
  const unsigned long uid = std::strtoul(owner.id.c_str(), &end, 10);
  // strtoul stops at the first character that is no digit, so "12x" is refused here. An empty id
  // would come out as 0, which is root, hence its own test.
  if (!as_root_ || owner.id.empty() || *end != '\0') {
    return MakeError(ErrorKind::kAccessDenied, "act as the user", owner.name, "only an administrator may");
  }
  (void)Own();  // known before the first switch away from it
  const auto seen = groups_seen_.find(static_cast<uid_t>(uid));
  // With no group noted for the user, the uid's number serves as the gid: 1000 goes in as 1000 and
  // 1000.
  const FileIdentity identity =
      IdentityOf(static_cast<uid_t>(uid), seen != groups_seen_.end() ? seen->second : static_cast<gid_t>(uid));
  if (!SwitchFileIdentity(identity)) return PosixError(errno, "act as the user", owner.name);
  acting_other_ = true;
  return Status::Ok();
}

void ActingIdentity::ActAsSelf() {
  if (!acting_other_) return;
  BackToOwn();
  acting_other_ = false;
}

ActingIdentity::Scope ActingIdentity::ForCourseOwner(uid_t uid, gid_t gid) {
  (void)Own();  // known before the first switch away from it
  auto known = course_owners_.find(uid);
  // The map is keyed by uid alone, so `gid` counts only the first time an owner is met.
  if (known == course_owners_.end()) known = course_owners_.emplace(uid, IdentityOf(uid, gid)).first;
  if (!SwitchFileIdentity(known->second)) return Scope();
  return Scope(this);
}

const FileIdentity& ActingIdentity::Own() {
  if (!own_identity_) {
    FileIdentity own{::geteuid(), ::getegid(), {}};
    // Asked with size 0, getgroups only returns the count, which sizes the list for the second
    // call. If either call fails, the identity is kept without supplementary groups.
    const int count = ::getgroups(0, nullptr);
    own.groups.resize(count > 0 ? count : 0);
    if (count > 0 && ::getgroups(count, own.groups.data()) < 0) own.groups.clear();
    own_identity_ = std::move(own);
  }
  return *own_identity_;
}

void ActingIdentity::BackToOwn() { (void)SwitchFileIdentity(Own()); }

ActingIdentity::Scope& ActingIdentity::Scope::operator=(Scope&& other) noexcept {
  if (this != &other) {
    if (identity_ != nullptr) identity_->BackToOwn();
    identity_ = other.identity_;
    // Emptied so that the moved-from scope, when destroyed, does not switch back too early.
    other.identity_ = nullptr;
  }
  return *this;
}

ActingIdentity::Scope::~Scope() {
  if (identity_ != nullptr) identity_->BackToOwn();
}

Owner PosixFileSystem::ActingAs() { return OwnerOf(CurrentFileUser()); }

Status PosixFileSystem::ActAs(const Owner& owner) { return identity_.ActAs(owner); }

void PosixFileSystem::ActAsSelf() { identity_.ActAsSelf(); }

PosixFileSystem::CourseScope PosixFileSystem::ActForCourse(const std::string& native_target) {
  if (!identity_.as_root() || identity_.acting_other() || !confine_.changes_confined()) return CourseScope();
  std::string_view relative;
  if (!confine_.Beneath(native_target, &relative)) return CourseScope();
  if (HeldFolder(FolderPart(native_target)) != nullptr) return CourseScope();
  // The course folder's owner; directly in the folder of the courses, that folder's.
  const size_t cut = relative.find('/');
  struct stat st;
  // For "maths/unit1/a.txt" the folder looked at is "maths"; "a.txt" has no slash, so the root
  // folder itself is.
  const int rc = cut == std::string_view::npos
                     ? ::fstat(confine_.root_fd(), &st)
                     : ::fstatat(confine_.root_fd(), std::string(relative.substr(0, cut)).c_str(), &st,
                                 AT_SYMLINK_NOFOLLOW);
  // A link is not followed and so fails the folder test. A folder of root's needs no switch, as
  // this process is root already.
  if (rc != 0 || !S_ISDIR(st.st_mode) || st.st_uid == 0) return CourseScope();
  return identity_.ForCourseOwner(st.st_uid, st.st_gid);
}

Result<std::string> PosixFileSystem::Attributes(const std::string& path) {
  struct stat st;
  if (StatResolved(path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::string();
    return SystemError(errno, "look at", path);
  }
  if (S_ISDIR(st.st_mode)) return std::string();
  char text[64];
  // Mode 0644, uid 1000 and gid 100 give "644:1000:100"; the mask drops the file type bits.
  std::snprintf(text, sizeof text, "%o:%u:%u", static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid),
                static_cast<unsigned>(st.st_gid));
  return std::string(text);
}

Status PosixFileSystem::RestoreAttributes(const std::string& path, const std::string& attributes) {
  unsigned mode = 0, uid = 0, gid = 0;
  char rest = 0;
  // The trailing %c must find nothing: "644:1000:100x" converts four fields and is refused. So is
  // the empty text Attributes gives for a folder or a missing file.
  if (std::sscanf(attributes.c_str(), "%o:%u:%u%c", &mode, &uid, &gid, &rest) != 3 || mode > 07777) {
    return MakeError(ErrorKind::kInvalidInput, "give back the mode of", ToSlashes(path), "its kept mode cannot be read");
  }
  std::string pinned;
  if (!Pin(Resolve(path), &pinned)) return PinError(errno, "give back the mode of", path);
  // The file itself, never what a link at its name leads to.
  Fd file(::open(pinned.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0) return SystemError(errno, "give back the mode of", path);
  struct stat st;
  if (::fstat(file.get(), &st) != 0) return SystemError(errno, "give back the mode of", path);
  // O_PATH with O_NOFOLLOW opens a link itself rather than failing, so a link is turned away here.
  if (!S_ISREG(st.st_mode)) {
    return MakeError(ErrorKind::kInvalidInput, "give back the mode of", ToSlashes(path), "it is not an ordinary file");
  }
  // The owner first: giving a file away clears its set-id bits, which the mode then puts back.
  const bool give_owner = identity_.as_root() && (st.st_uid != uid || st.st_gid != gid);
  const bool give_group = !identity_.as_root() && st.st_gid != gid;
  if (give_owner || give_group) {
    const int rc = ::fchownat(file.get(), "", give_owner ? uid : static_cast<uid_t>(-1), gid, AT_EMPTY_PATH);
    // A group that a user other than root may not give is let pass, and the mode is still
    // restored.
    if (rc != 0 && give_owner) return SystemError(errno, "give back the owner of", path);
  }
  if ((st.st_mode & 07777) != mode || give_owner || give_group) {
    // fchmod does not work on an O_PATH descriptor; chmod through its /proc entry reaches the same
    // open file, whatever stands at the path by now.
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    if (::chmod(self.c_str(), mode) != 0) return SystemError(errno, "give back the mode of", path);
  }
  return Status::Ok();
}

}  // namespace mi
