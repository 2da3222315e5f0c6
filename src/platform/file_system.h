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
#include <optional>
#include <string>
#include <string_view>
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

// Who owns a file or folder, or whom this process acts as: the system's own id for them
// (compared, never shown) and their name, as a message shows it.
struct Owner {
  std::string id;
  std::string name;
  bool operator==(const Owner& other) const { return id == other.id; }
};

// A folder held, as HoldFolder tells it: whose it is, and when it was made (seconds since 1970,
// UTC) where the system keeps that.
struct HeldFolderInfo {
  Owner owner;
  std::optional<int64_t> made;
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

  // The mode and owner of the file at `path` (where the system keeps no mode, its attributes:
  // read-only, hidden) as a text that only RestoreAttributes reads; empty text when there is no
  // file. RestoreAttributes gives the file at `path` that mode again, and that owner where this
  // process may give files away (an administrator); a text it cannot read fails.
  virtual Result<std::string> Attributes(const std::string& path) = 0;
  virtual Status RestoreAttributes(const std::string& path, const std::string& attributes) = 0;

  // Makes everything written so far to the volume that holds `path` durable: after it
  // returns, a machine that stops keeps it.
  virtual Status Flush(const std::string& path) = 0;

  // The path as the user sees it in a message.
  virtual std::string DisplayPath(const std::string& path) const = 0;

  // The path of an existing folder as the system resolves it (whole, with long names, without
  // "." and ".." steps), so that a walk through its listings finds it; the path as it is where
  // the system has nothing to resolve, and where there is no such folder.
  virtual std::string ResolvedPath(const std::string& path) = 0;

  // Whether the file at `path` is read-only (its owner may not write it, or it carries the
  // read-only attribute): a copy over it or its deletion is refused. False where there is none.
  virtual Result<bool> IsReadOnly(const std::string& path) = 0;

  // Whether this user may add, rename and remove entries of the existing folder `folder`: an
  // error carrying the system's reason where it may not (no permission, a read-only volume),
  // so that what would be refused half-way is refused before anything changes. A look only; Ok
  // where there is no such folder (the change itself will say).
  virtual Status CheckCanChange(const std::string& folder) = 0;

  // From here on, every change below `folder` (the folder that holds the courses, which others
  // may write) is made through its folders as they are beneath it: none of them is followed as
  // a link, and a folder swapped for a link after it was looked at is not followed either (the
  // change fails). Each system says how it keeps to this; none may simply do nothing.
  virtual void ConfineBelow(const std::string& folder) = 0;

  // From here on, every read below `folder` (the package folder, which whoever could write it
  // may have filled with links) reaches its file through the folders as they are beneath it:
  // no link below it is followed, neither a folder on the way nor the file itself, and a folder
  // or file swapped for a link after it was looked at is not followed either (the read fails,
  // naming it). Each system says how it keeps to this; none may simply do nothing.
  virtual void ConfineReadsBelow(const std::string& folder) = 0;

  // Holds the existing folder `path` (reached without following a link, below the confining
  // folder as every change is) and tells who owns it, as the held folder itself says, never by
  // a second look-up. From then on, everything done in it goes through the held folder: once
  // its name leads elsewhere (someone moved it away and put another there), each such
  // operation fails rather than follow the name. kNotFound when there is none; kInvalidInput
  // when it is a link or no folder.
  virtual Result<HeldFolderInfo> HoldFolder(const std::string& path) = 0;

  // Creates the folder `path`, which must not exist, as one only whoever this process acts as
  // may change or read (no group or other permission, whatever its parent's), and holds it as
  // HoldFolder does. Fails when anything stands at that name.
  virtual Status CreatePrivateFolder(const std::string& path) = 0;

  // Whom this process acts as now.
  virtual Owner ActingAs() = 0;

  // From here on, acts on files and folders with the rights of `owner` alone, as that user's own
  // start would: what it may not do fails, what it makes is theirs. Fails, changing nothing,
  // where this process may not (only an administrator may). ActAsSelf goes back.
  virtual Status ActAs(const Owner& owner) = 0;
  virtual void ActAsSelf() = 0;

  // Whether another program holds the existing file at `path` open so that it could be neither
  // renamed nor removed now (the shell showing a page, an editor): fails with kInUse where it
  // does, a look only, changing nothing. Ok where nothing holds it, and on a system whose open
  // files can always be renamed and removed.
  virtual Status CheckNotHeld(const std::string& path) = 0;
};

// The errors of ReadFileAtMost for a path that is not an ordinary file, and for a file larger
// than `max_size` bytes.
Error NotAnOrdinaryFile(const std::string& shown);
Error TooLarge(const std::string& shown, uint64_t max_size);

// Where a copy to `destination` is written before it is renamed into place: a hidden file
// beside it, which a run that was stopped may leave behind.
std::string PartialCopyPath(const std::string& destination);
// Whether `name` is of the kind PartialCopyPath gives: the installer's own, cleared (never
// followed) when a copy is made there, whatever stands at it.
bool IsPartialCopyName(std::string_view name);

}  // namespace mi
