// Plumbing shared by the POSIX implementations: system errors as Error values, descriptors
// that close themselves, whole-file reads and writes, the user's own folders.
#pragma once

#include <sys/types.h>

#include <functional>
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
  ~Fd() { Close(); }
  int get() const { return fd_; }
  int Close();

 private:
  int fd_;
};

// Writes all of `data`, going on after interruptions; false with errno set on failure.
bool WriteAll(int fd, const char* data, size_t size);

// Reads the rest of an open file into `out`; 0 or the errno value of the read that failed.
int ReadAll(int fd, std::string* out);

// Writes a new file at `temp` with `fill` (which returns 0 or an errno value), gives it `mode`,
// flushes it to disk when `sync` is set, and renames it over `target`, so that `target` is
// always whole: the old file or the new one. 0 or the errno value of the step that failed; the
// temporary file is removed on failure.
int WriteThenRename(const std::string& temp, const std::string& target, mode_t mode, bool sync,
                    const std::function<int(int fd)>& fill);

// Creates `folder` and whatever is missing above it, readable by the user alone; 0 or the
// errno value of the step that failed.
int MakeUserFolders(const std::string& folder);

// A folder of the XDG base directories: $`variable` where it is set and not empty, else
// $HOME/`fallback` (for instance "XDG_STATE_HOME" and ".local/state").
std::string XdgFolder(const char* variable, const char* fallback);

}  // namespace mi
