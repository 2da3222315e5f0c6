#include "platform/posix/identity_posix.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cerrno>

namespace mi {

FileIdentity IdentityOf(uid_t uid, gid_t fallback_gid) {
  FileIdentity identity{uid, fallback_gid, {fallback_gid}};
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return identity;
  identity.gid = entry.pw_gid;
  int count = 64;
  std::vector<gid_t> groups(count);
  if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
    groups.resize(count);
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) count = 0;
  }
  groups.resize(count);
  identity.groups = groups.empty() ? std::vector<gid_t>{entry.pw_gid} : groups;
  return identity;
}

std::string UserNameOf(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return entry.pw_name;
  return std::to_string(uid);  // a user the system has no name for, by number
}

uid_t CurrentFileUser() {
  // An id that is no user's changes nothing and tells the one in use.
  return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
}

bool SwitchFileIdentity(const FileIdentity& identity) {
  const uid_t before = CurrentFileUser();
  if (before == identity.uid) return true;
  // Groups first, while the rights to change them are still there; the user last.
  if (before == 0 || ::geteuid() == 0) {
    if (::setgroups(identity.groups.size(), identity.groups.data()) != 0) return false;
  }
  ::setfsgid(identity.gid);
  ::setfsuid(identity.uid);
  if (CurrentFileUser() != identity.uid || static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))) != identity.gid) {
    ::setfsuid(before);
    errno = EPERM;
    return false;
  }
  return true;
}

}  // namespace mi
