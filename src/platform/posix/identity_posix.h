// Whose rights the process uses on files and folders. Run as root, the installer acts in a
// course with the rights of the course's owner, and puts another user's stopped run back with
// that user's rights: what it may then do is what they could do themselves. Linux's file-system
// ids (setfsuid, setfsgid) with the user's groups change only what files and folders see, not
// who the process is.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace mi {

// A user's file-system identity: the user, the group, and the groups they belong to.
struct FileIdentity {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};

// The identity of `uid` as the system's user database gives it; a user it does not know has
// `fallback_gid` as group and no other.
FileIdentity IdentityOf(uid_t uid, gid_t fallback_gid);

// The name of `uid` as a message shows it.
std::string UserNameOf(uid_t uid);

// Switches this thread's file-system identity to `identity`; false (with errno set), having
// switched nothing, where the process may not. Only root may switch to another user.
bool SwitchFileIdentity(const FileIdentity& identity);

// The file-system user the process acts as now.
uid_t CurrentFileUser();

}  // namespace mi
