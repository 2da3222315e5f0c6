// The one door to files and folders. Paths are Windows paths (backslashes) on every platform;
// a POSIX implementation turns each backslash into a slash. A path component that does not
// exist with its exact spelling resolves to an entry of the same name in another letter case.
//
// This interface holds the primitive operations each platform provides; the operations the
// installer calls by name (FindFile, CopyFile with wildcards, ...) are built on it in
// file_ops.h, once for every platform.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace mi {

enum class EntryKind : uint8_t { kNone, kFile, kFolder };

struct DirEntry {
  std::string name;
  EntryKind kind = EntryKind::kFile;
  bool hidden = false;  // never listed to the installer's searches
};

// An entry as VisitEntries shows it; its name lives only as long as the call it is given to.
struct EntryView {
  std::string_view name;
  EntryKind kind = EntryKind::kFile;
  bool hidden = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // What is at `path`: nothing, a file or a folder. Fails only when it cannot be told.
  virtual Result<EntryKind> Stat(const std::string& path) = 0;

  // Everything directly in `folder`, files and folders, hidden or not, in no particular order.
  // A missing folder fails with kNotFound.
  virtual Result<std::vector<DirEntry>> ListEntries(const std::string& folder) = 0;

  // The names of the ordinary, non-hidden files directly in `folder`, in no particular order.
  virtual Result<std::vector<std::string>> ListFiles(const std::string& folder);

  // Calls `visit` with each entry ListEntries would list. The default lists the folder; a file
  // system that keeps its folders in memory shows its own entries, without a copy of tens of
  // thousands of names for each look at a course's pages.
  virtual Status VisitEntries(const std::string& folder, const std::function<void(const EntryView&)>& visit);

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

  // The copies that CopyOneFile will be asked for next, as pairs of source and destination,
  // while the caller goes on with other changes first: a file system may write them ahead, out
  // of sight, so that each CopyOneFile then only puts its copy in place. Nothing shows before
  // CopyOneFile, which makes a copy anew where its source changed meanwhile or its destination
  // is taken. The default does nothing.
  virtual void CopyAhead(const std::vector<std::pair<std::string, std::string>>& /*copies*/) {}

  // Gives up whatever CopyAhead wrote that CopyOneFile has not taken, and the room it holds.
  virtual void DropCopiesAhead() {}

  // Copies each file `from_folder\names[i]` to `to_folder\names[i]`, in order, as CopyOneFile
  // would one after the other; stops at the first failure. The default does just that; a file
  // system that keeps its folders in order may do it in one pass over both.
  virtual Status CopyFiles(const std::string& from_folder, const std::vector<std::string>& names,
                           const std::string& to_folder);

  // Copies each file `from_folder\moves[i].first` to `to_folder\moves[i].second` and deletes
  // the original, in order, as CopyOneFile and DeleteFile would one after the other; stops at
  // the first failure. As CopyFiles, the default does just that.
  virtual Status MoveFiles(const std::string& from_folder, const std::string& to_folder,
                           const std::vector<std::pair<std::string, std::string>>& moves);

  // Gives files of `folder` new names by way of `via`, an empty folder made for the purpose:
  // MoveFiles(folder, via, moves); then each moved file comes back into `folder` under its new
  // name, in listing order, as MoveFiles would; then DeleteFolder(via). Stops at the first
  // failure. The default does just that; a file system that keeps its folders in memory may
  // rename the files in place where that comes to the same.
  virtual Status RenameThrough(const std::string& folder, const std::string& via,
                               const std::vector<std::pair<std::string, std::string>>& moves);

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

  // The first name, in listing order, of an ordinary, non-hidden file directly in `folder`
  // that matches the wildcard `pattern`; empty when none does or the folder does not exist.
  // The default reads the folder; a file system with an index may look it up instead.
  virtual Result<std::string> FindFirst(const std::string& folder, const std::string& pattern);

  // The path as the user sees it in a message.
  virtual std::string DisplayPath(const std::string& path) const = 0;

  // The path of an existing folder as the system resolves it (whole, with long names, without
  // "." and ".." steps), so that a walk through its listings finds it; the path as it is where
  // the system has nothing to resolve.
  virtual std::string ResolvedPath(const std::string& path) { return path; }
};

// The errors of ReadFileAtMost for a path that is not an ordinary file, and for a file larger
// than `max_size` bytes.
Error NotAnOrdinaryFile(const std::string& shown);
Error TooLarge(const std::string& shown, uint64_t max_size);

// Where a copy to `destination` is written before it is renamed into place: a hidden file
// beside it, which a run that was stopped may leave behind.
std::string PartialCopyPath(const std::string& destination);

}  // namespace mi
