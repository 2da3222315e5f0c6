// Plumbing shared by the POSIX implementations: system errors as Error values, descriptors
// that close themselves, whole-file reads and writes, the user's own folders.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/status.h"

namespace mi {

// The Error for an errno value: its kind, the operation, the path as the user sees it, and the
// system's own words.
ErrorKind KindOfErrno(int err);
Error PosixError(int err, const std::string& operation, const std::string& path);

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~Fd() { Close(); }
  int get() const { return fd_; }
  int Close();

 private:
  int fd_;
};

// A folder's listing that closes itself.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Opens the ordinary file at `path` with `flags`, or creates it with `mode` where there is none:
// its last component is never followed as a link, a pipe there is never waited on, and a file
// is created only new (never a file someone made meanwhile). `*created` says whether this call
// made it, so that only a file the installer made is given an owner; with no `created`, a
// missing file is not made (ENOENT). The descriptor, or -1 with errno set (EINVAL: something
// other than an ordinary file is there; ELOOP: a link).
int OpenOrdinaryFile(const std::string& path, int flags, mode_t mode, bool* created);
// The same for `name` in the open folder `folder` (AT_FDCWD: the current folder).
int OpenOrdinaryFileAt(int folder, const std::string& name, int flags, mode_t mode, bool* created);

// Opens (O_PATH) the folder that holds the last component of `path`, and gives that component
// in `*name`. The folders on the way are opened one from the other, from "/" (or the current
// folder), each without following a link, so that nobody can put a link in the way between a
// look and an open. A symbolic link on the way is followed only where nobody but this user and
// root could have put it there or changed it: the folder that holds it belongs to one of them
// and no group or other user may write it, or it is sticky (others cannot remove or rename what
// is not theirs) and both it and the link belong to one of them. A link anywhere else (a folder
// of a student's, a class's shared folder) is not followed: ELOOP, with the path up to it in
// `*link`. -1 with errno set on failure (EISDIR: `path` names no file, as "dir/").
int OpenFolderOf(const std::string& path, std::string* name, std::string* link);

// Writes all of `data`, going on after interruptions; false with errno set on failure.
bool WriteAll(int fd, const char* data, size_t size);

// Reads the rest of an open file into `out`; 0 or the errno value of the read that failed.
int ReadAll(int fd, std::string* out);

// Writes a new file at `temp` with `fill` (which returns 0 or an errno value), gives it `mode`,
// flushes it to disk when `sync` is set, and renames it over `target`, so that `target` is
// always whole: the old file or the new one. 0 or the errno value of the step that failed; the
// temporary file is removed on failure. Whatever stands at `temp` (a copy a stopped run left,
// a link, a pipe or a folder someone put there) is removed first, itself, never written or
// followed through (a folder with what it holds, through descriptors, following no link): the
// file is created new there, and the mode is given to that file alone.
int WriteThenRename(const std::string& temp, const std::string& target, mode_t mode, bool sync,
                    const std::function<int(int fd)>& fill);

// Writes a new file at `target`, where nothing stands, as WriteThenRename does, but unnamed in
// its folder until it is whole, and then linked in under its name: a stop or a full disk
// leaves no half-written file behind, not even under a temporary name, and the folder changes
// once. 0 or the errno value of the step that failed. Where `*fallback` comes back other than
// kNone, nothing was written: the caller writes the file the named way, and `fill` runs again.
enum class Fallback {
  kNone,
  kNoUnnamedFiles,  // the file system has none (not Linux's, or an older one)
  kNameTaken,       // something stands at `target` after all
  kCannotLink,      // the system cannot link an unnamed file in (no /proc)
};
int WriteThenLink(const std::string& target, mode_t mode, const std::function<int(int fd)>& fill,
                  Fallback* fallback);

// Links `file`, an unnamed file written whole, in under `target` (a path, or a name in the open
// `folder`) and closes it. 0, with `*fallback` kNone when it is in place, kNameTaken or
// kCannotLink when it is not (`file` stays open then); else the errno value of closing it, and
// it is not left in place.
int LinkUnnamed(Fd& file, int folder, const char* target, Fallback* fallback);

// The mode of a copy of a file with `source_mode`: the copy can be written by its owner, even
// when the package's file is read-only (from a CD), so that the course's files stay the
// course's to renumber and, on failure, to take back. A copy never carries setuid, setgid or
// sticky bits, nor write permission for everyone: a downloaded package does not make programs
// that run as whoever installed it, nor course files that anyone may change.
inline mode_t ModeOfCopy(mode_t source_mode) { return (source_mode & 0775) | 0200; }

// Copies the content of `in` (whose fstat() is `source`) to `out`, and gives `out` the time
// the source was last written, as Windows' copy does. The file is read by offset, so that a
// second try starts at its beginning again, and ends where its size said. Only an ordinary file
// is copied: anything else (a pipe, a device, whose reads could wait for ever) is EINVAL,
// read from not at all. 0 or the errno value of the step that failed.
int CopyContent(int in, const struct stat& source, int out);

// Opens the file `relative` (slashes between its components) beneath the open folder `root`
// with `flags`, following no link on the way nor at its end and never leaving `root`: the
// kernel resolves it so where it can (openat2), else one component at a time. The descriptor,
// or -1 with errno set: ELOOP where a component is a link, EXDEV where one steps out. With
// O_NONBLOCK in `flags`, a pipe there is not waited on.
int OpenBeneathNoLinks(int root, const std::string& relative, int flags);

// What a file that replaces another keeps of it: the file it names (through a symbolic link),
// its mode and its owner.
struct Replaced {
  std::string target;  // where the new file goes: the file itself, not the link to it
  mode_t mode = 0600;
  uid_t uid = static_cast<uid_t>(-1);
  gid_t gid = static_cast<gid_t>(-1);
};
Replaced WhatIsReplaced(const std::string& path, mode_t mode_when_new);

// Gives a file the owner of the one it replaces; does nothing for a user who may not.
void KeepOwner(int fd, const Replaced& replaced);

// Creates `folder` and whatever is missing above it, readable by the user alone; 0 or the
// errno value of the step that failed.
int MakeUserFolders(const std::string& folder);

// The user who owns `folder`, or the nearest folder above it that exists, where that is a user
// other than root and this process runs as root; none otherwise. Root started with another
// user's HOME (as `sudo -E` leaves it) would write that user's files.
std::optional<uid_t> OtherUsersFolder(const std::string& folder);

// A folder of the XDG base directories: $`variable` where it is set and not empty, else
// $HOME/`fallback` (for instance "XDG_STATE_HOME" and ".local/state").
std::string XdgFolder(const char* variable, const char* fallback);

}  // namespace mi
