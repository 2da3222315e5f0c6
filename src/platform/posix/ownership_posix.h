// Whom the POSIX file system acts as. Run as root, it makes what goes into a course with the
// rights of the course's owner, so that it is theirs and holds only what they may read, and it
// acts as another user (ActAs) to put that user's stopped run back: what it may then do is what
// they could do themselves. Each switch changes the file-system ids alone (identity_posix.h).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "platform/file_system.h"
#include "platform/posix/identity_posix.h"

namespace mi {

// The owner `uid`, by number and name.
Owner OwnerOf(uid_t uid);

class ActingIdentity {
 public:
  // While it lasts, the process acts with the rights a switch gave it; it goes back to its own
  // when it ends. An empty scope switched nothing and gives nothing back.
  class Scope {
   public:
    Scope() = default;
    explicit Scope(ActingIdentity* identity) : identity_(identity) {}
    Scope(Scope&& other) noexcept : identity_(other.identity_) { other.identity_ = nullptr; }
    Scope& operator=(Scope&& other) noexcept;
    ~Scope();
    bool active() const { return identity_ != nullptr; }

   private:
    ActingIdentity* identity_ = nullptr;
  };

  // Whether this process runs as root, and whether ActAs switched to another user.
  bool as_root() const { return as_root_; }
  bool acting_other() const { return acting_other_; }

  // The group of `uid` as a folder of theirs shows it, for the user ActAs acts as later.
  void NoteGroup(uid_t uid, gid_t gid) { groups_seen_[uid] = gid; }

  // As FileSystem's: root only, the user's file-system ids and groups.
  Status ActAs(const Owner& owner);
  void ActAsSelf();

  // Acts with the rights of `uid` (whose folder has the group `gid`), the owner of a course,
  // until the scope ends: an empty scope where the switch cannot be made. Each owner's identity
  // is looked up once: a course's copies are thousands.
  Scope ForCourseOwner(uid_t uid, gid_t gid);

 private:
  // This process's own file-system identity (its ids and groups), looked up before the first
  // switch away from it, and going back to it.
  const FileIdentity& Own();
  void BackToOwn();

  const bool as_root_ = ::geteuid() == 0;
  bool acting_other_ = false;
  std::optional<FileIdentity> own_identity_;
  std::map<uid_t, gid_t> groups_seen_;           // a user's group as their folders show it
  std::map<uid_t, FileIdentity> course_owners_;  // the identities ForCourseOwner acted with
};

}  // namespace mi
