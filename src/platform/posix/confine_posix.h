// Where the POSIX file system follows no link: the folder of the courses, below which every
// change goes through its folders opened beneath it, and the package folder, below which every
// read does. Each is held open from the moment it is named, so that a folder swapped for a link
// later is refused, never followed.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/io_posix.h"
#include "platform/status.h"

namespace mi {

class Confinement {
 public:
  // Confines changes below the existing folder `native`; a folder that is not there confines
  // nothing (nothing below it is changed).
  void ConfineChanges(const std::string& native);
  // Confines reads below `native`; a folder that is not there leaves nothing below it to read.
  void ConfineReads(const std::string& native);

  bool changes_confined() const { return !root_.empty(); }
  // The folder of the changes, held open; whether /proc/self/fd names open folders.
  int root_fd() const { return root_fd_.get(); }
  bool proc() const { return proc_; }
  // The folder of the reads, held open (-1 where it was not there).
  int reads_root_fd() const { return read_root_fd_.get(); }

  // Whether `native` lies below the folder of the changes, and its path from there.
  bool Beneath(std::string_view native, std::string_view* relative) const;
  // Whether `native` lies below the folder of the reads and not below that of the changes (which
  // keeps to its own), and its path from there.
  bool BeneathReads(std::string_view native, std::string_view* relative) const;

  // The folder `relative` (below the folder of the changes) opened beneath it, kept for the next
  // call; -1 with errno set where a link or a step out is on its way.
  int FolderBeneath(std::string_view relative);
  // `native` as the path to give the system: through its folder opened beneath the folder of the
  // changes where it lies below it (named /proc/self/fd/N/NAME where /proc is there), else
  // itself. False with errno set where it cannot be reached so (ELOOP: a link on the way; EXDEV:
  // a step out).
  bool Pin(const std::string& native, std::string* pinned);
  // The file `relative` below the folder of the reads, opened with `flags` following no link;
  // -1 with errno set (ENOENT where that folder was not there).
  int OpenBeneathReads(std::string_view relative, int flags) const;

 private:
  std::string root_;        // the folder of the changes, native; empty: none
  Fd root_fd_;
  std::string pinned_dir_;  // the folder below it whose descriptor is kept, and that descriptor
  Fd pinned_fd_;
  bool proc_ = true;        // whether /proc/self/fd names open folders
  std::string read_root_;   // the folder of the reads, native; empty: none
  Fd read_root_fd_;
};

// Opens the folder `relative` (slashes between its components) beneath the open folder `root`,
// following no link on the way and never leaving it: the kernel resolves it so where it can,
// else one component at a time. The descriptor (O_PATH), or -1 with errno set: ELOOP where a
// component is a link, EXDEV where one steps out.
int OpenBeneath(int root, const std::string& relative);

// The error of a change that could not reach its path beneath the folder of the courses (`err`
// as Pin or a held folder set it).
Error PinError(int err, const std::string& operation, const std::string& path);

}  // namespace mi
