// The one door to files and folders. Paths are Windows paths (backslashes) on every platform;
// a POSIX implementation turns each backslash into a slash. A path component that does not
// exist with its exact spelling resolves to an entry of the same name in another letter case.
//
// This interface holds the primitive operations every platform provides, each with its
// contract; the operations over many files at once that working a plan out asks for are in
// batch_file_system.h, and copies written ahead, which only some file systems can do, in
// copy_ahead.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace mi {

enum class EntryKind : uint8_t { kNone, kFile, kFolder };

struct DirEntry {
  std::string name;
  EntryKind kind = EntryKind::kFile;
  bool hidden = false;  // never listed to the installer's searches
  // A symbolic link, junction or other reparse point (its kind is that of what it leads to), or
  // a pipe or a device (listed as a file): nothing a package may hold.
  bool special = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // What is at `path`: nothing, a file or a folder. Fails only when it cannot be told.
  virtual Result<EntryKind> Stat(const std::string& path) = 0;

  // Everything directly in `folder`, files and folders, hidden or not, in no particular order.
  // A missing folder fails with kNotFound.
  virtual Result<std::vector<DirEntry>> ListEntries(const std::string& folder) = 0;

  // The whole content of an ordinary file. Fails, reading nothing, when `path` is not an
  // ordinary file (a device, a pipe: kInvalidInput) or holds more than `max_size` bytes
  // (kTooLarge).
  virtual Result<std::string> ReadFileAtMost(const std::string& path, uint64_t max_size) = 0;
  Result<std::string> ReadFile(const std::string& path) { return ReadFileAtMost(path, UINT64_MAX); }

  // Creates or replaces a file with `data`.
  virtual Status WriteFile(const std::string& path, const std::string& data) = 0;

  // Adds `data` at the end of a file, creating the file when it is missing.
  virtual Status AppendFile(const std::string& path, const std::string& data) = 0;

  // Copies one file to a file path, replacing a file already there (not a read-only one). The
  // copy is written to PartialCopyPath(destination) first and then renamed into place (or,
  // where the system can, written unnamed and then linked in), so that the destination is
  // always whole: the old file or the new one.
  virtual Status CopyOneFile(const std::string& source, const std::string& destination) = 0;

  // Creates one folder whose parent exists; a trailing backslash is accepted. Fails when
  // something of that name exists already.
  virtual Status CreateFolder(const std::string& path) = 0;

  // Deletes one file; fails on a read-only file.
  virtual Status DeleteFile(const std::string& path) = 0;

  // Deletes a folder and everything in it; fails, deleting nothing, when it holds a read-only
  // file.
  virtual Status DeleteFolder(const std::string& path) = 0;

  // Renames a file within its volume; fails when `to` exists already.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;

  // Removes a folder only when it is empty.
  virtual Status RemoveEmptyFolder(const std::string& path) = 0;

  // Something that tells this file apart from every other file, kept when it is renamed and
  // new when a file is written or copied; empty text when there is no file.
  virtual Result<std::string> FileId(const std::string& path) = 0;

  // Makes everything written so far to the volume that holds `path` durable: after it
  // returns, a machine that stops keeps it.
  virtual Status Flush(const std::string& path) = 0;

  // The path as the user sees it in a message.
  virtual std::string DisplayPath(const std::string& path) const = 0;

  // The path of an existing folder as the system resolves it (whole, with long names, without
  // "." and ".." steps), so that a walk through its listings finds it; the path as it is where
  // the system has nothing to resolve.
  virtual std::string ResolvedPath(const std::string& path) { return path; }

  // Whether the file at `path` is read-only (its owner may not write it, or it carries the
  // read-only attribute): a copy over it or its deletion is refused. False where there is none.
  virtual Result<bool> IsReadOnly(const std::string& path) { (void)path; return false; }

  // Whether this user may add, rename and remove entries of the existing folder `folder`: an
  // error carrying the system's reason where it may not (no permission, a read-only volume),
  // so that what would be refused half-way is refused before anything changes. A look only.
  virtual Status CheckCanChange(const std::string& folder) { (void)folder; return Status::Ok(); }

  // From here on, every change below `folder` (the folder that holds the courses, which others
  // may write) is made through its folders as they are beneath it: none of them is followed as
  // a link, and a folder swapped for a link after it was looked at is not followed either (the
  // change fails). A system that refuses links below the folder otherwise need do nothing.
  virtual void ConfineBelow(const std::string& folder) { (void)folder; }
};

// The errors of ReadFileAtMost for a path that is not an ordinary file, and for a file larger
// than `max_size` bytes.
Error NotAnOrdinaryFile(const std::string& shown);
Error TooLarge(const std::string& shown, uint64_t max_size);

// Where a copy to `destination` is written before it is renamed into place: a hidden file
// beside it, which a run that was stopped may leave behind.
std::string PartialCopyPath(const std::string& destination);

}  // namespace mi
