#include "platform/windows/file_system_windows.h"

#include <algorithm>
#include <cstdio>

#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/windows/access_windows.h"
#include "platform/windows/util_windows.h"

// <windows.h> names these as macros; here they are this file system's own methods, and the
// system's functions are called by their wide ("W") names, with UTF-8 converted at the call.
#undef CopyFile
#undef DeleteFile
#undef MoveFile

namespace mi {
namespace {

// The installer's own entries beside the courses (its journal folder, the mark of a run put back
// by another user) are hidden, as Explorer hides such files, and as a dot hides them on Linux.
DWORD AttributesFor(const std::string& path) {
  return SplitLast(Trimmed(path)).name.rfind(".velquin", 0) == 0 ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
}

bool IsReadOnly(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether another program holds the file at `wide` open so that it cannot be renamed, replaced
// or removed now: the error of opening it with the access those need (a sharing or lock
// violation), or none. The file itself is opened, never what a link there leads to, and closed
// at once.
DWORD HoldOnFile(const std::wstring& wide) {
  Handle file(CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file.valid()) return ERROR_SUCCESS;
  const DWORD code = GetLastError();
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ? code : ERROR_SUCCESS;
}

// Writes all of `data` to `file`. A write that the system cuts short without an error of its
// own has met the end of the disk's room: said as a full disk (its code left for LastError),
// never as the "success" that the system's last error would otherwise read.
bool WriteWhole(HANDLE file, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const DWORD part = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, data.data() + done, part, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += written;
  }
  return true;
}

// Flushes the file or folder `wide` to the disk. A file that is no longer there (removed since
// it was written) has nothing to flush; a read-only one is opened for the flush with its
// attribute lifted for that moment. A folder whose system offers no flush of folders (a
// network share, whose server writes on its own) has none to give.
Status FlushOne(const std::wstring& wide, bool named, const std::string& path) {
  auto open = [&] {
    return CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  const std::string shown = named ? path : Utf8(wide);
  HANDLE opened = open();
  DWORD lifted = INVALID_FILE_ATTRIBUTES;
  if (opened == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (!named && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) return Status::Ok();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (code != ERROR_ACCESS_DENIED || !IsReadOnly(attributes) ||
        !SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
      return LastError("flush to the disk", shown, code);
    }
    lifted = attributes;
    opened = open();
    if (opened == INVALID_HANDLE_VALUE) {
      code = GetLastError();
      SetFileAttributesW(wide.c_str(), lifted);
      return LastError("flush to the disk", shown, code);
    }
  }
  Handle handle(opened);
  const bool flushed = FlushFileBuffers(handle.get()) != 0;
  const DWORD code = flushed ? ERROR_SUCCESS : GetLastError();
  if (lifted != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(wide.c_str(), lifted);
  if (flushed) return Status::Ok();
  BY_HANDLE_FILE_INFORMATION info;
  const bool folder = GetFileInformationByHandle(handle.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  if (folder && (code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED)) return Status::Ok();
  return LastError("flush to the disk", shown, code);
}

// Writes `fill`'s content to the partial file beside `target`, then moves it over the target,
// so that the target is always whole. (The partial file's name starts with a dot and ends
// otherwise than a page, so no search of the installer's finds one left by a stopped run.)
// The partial file is always made new (`fill` creates it, failing where a name is there), never
// opened over an existing name: nothing is written through a link. A name is looked up as
// seldom as can be, as each look at a name that is not there costs a search of the whole folder
// (tens of thousands of pages, under Wine): what stands in the way is found by the failures.
template <typename Fill>
Status ReplaceFile(const std::string& target, const std::string& operation, Fill fill) {
  const std::wstring partial = WidePath(PartialCopyPath(target));
  auto remove_partial = [&] {
    if (!DeleteFileW(partial.c_str()) && GetLastError() == ERROR_ACCESS_DENIED) {
      SetFileAttributesW(partial.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(partial.c_str());
    }
  };
  bool filled = fill(partial);
  if (!filled && (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)) {
    // Left by a stopped run, or put there (a link): it goes, and the partial file is made anew.
    remove_partial();
    filled = fill(partial);
  }
  if (!filled) {
    const DWORD code = GetLastError();
    remove_partial();
    return LastError(operation, target, code);
  }
  // Moved in where no file has the name (most often); where one has, it is replaced unless it is
  // a folder or read-only (which not every system refuses by itself).
  const std::wstring wide_target = WidePath(target);
  if (MoveFileExW(partial.c_str(), wide_target.c_str(), MOVEFILE_WRITE_THROUGH)) return Status::Ok();
  DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS || code == ERROR_ACCESS_DENIED) {
    const DWORD existing = GetFileAttributesW(wide_target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) {
      remove_partial();
      return MakeError(ErrorKind::kIsAFolder, operation, target, "a folder has that name");
    }
    if (IsReadOnly(existing)) {
      remove_partial();
      return MakeError(ErrorKind::kReadOnly, operation, target, "the file is read-only");
    }
    if (MoveFileExW(partial.c_str(), wide_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return Status::Ok();
    }
    code = GetLastError();
    if (code == ERROR_ACCESS_DENIED) {
      // The system says "access denied" of a file it cannot replace because another program
      // has it open; a look with the access a replacement needs tells that apart.
      if (const DWORD held = HoldOnFile(wide_target); held != ERROR_SUCCESS) code = held;
    }
  }
  remove_partial();
  return LastError(operation, target, code);
}

}  // namespace

Result<bool> WindowsFileSystem::IsReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
    return LastError("look at", path, code);
  }
  return mi::IsReadOnly(attributes);
}

Status WindowsFileSystem::CheckNotHeld(const std::string& path) {
  // Not there, or not to be opened so for another reason: the change itself will say.
  const DWORD held = HoldOnFile(WidePath(Trimmed(path)));
  return held == ERROR_SUCCESS ? Status::Ok() : Status(LastError("rename the file", path, held));
}

Status WindowsFileSystem::CheckCanChange(const std::string& folder) {
  // The folder opened for adding files and folders to it: the system checks its access list
  // (and a write-protected volume) at the opening, and nothing is changed.
  Handle handle(CreateFileW(WidePath(Trimmed(folder)).c_str(), FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Status::Ok();
    return LastError("change the folder", folder, code);
  }
  // The opening does not weigh the access list everywhere (not under Wine): it is read as well.
  return CheckMayAddTo(Trimmed(folder), folder);
}

Result<EntryKind> WindowsFileSystem::Stat(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(Trimmed(path)).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME) return EntryKind::kNone;
    return LastError("look at", path, code);
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder : EntryKind::kFile;
}

Result<std::vector<DirEntry>> WindowsFileSystem::ListEntries(const std::string& folder) {
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileW(WidePath(JoinPath(Trimmed(folder), "*")).c_str(), &data));
  if (find.get() == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return std::vector<DirEntry>();  // an empty folder
    return LastError("read the folder", folder, code);
  }
  std::vector<DirEntry> entries;
  do {
    const std::string name = Utf8(data.cFileName);
    if (name == "." || name == "..") continue;
    const bool folder_entry = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool hidden = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entries.push_back({name, folder_entry ? EntryKind::kFolder : EntryKind::kFile, hidden, reparse});
  } while (FindNextFileW(find.get(), &data));
  return entries;
}

void WindowsFileSystem::ConfineReadsBelow(const std::string& folder) { read_root_ = Trimmed(folder); }

Status WindowsFileSystem::CheckNoLinkOnTheWay(const std::string& path, const std::string& operation) {
  if (!LiesBelow(read_root_, path)) return Status::Ok();
  for (size_t at = path.find('\\', read_root_.size() + 1);; at = path.find('\\', at + 1)) {
    const std::string step = at == std::string::npos ? path : path.substr(0, at);
    const DWORD attributes = GetFileAttributesW(WidePath(step).c_str());
    if (IsReparsePoint(attributes)) {
      return MakeError(ErrorKind::kInvalidInput, operation, path,
                       step == path ? "it is a symbolic link or a junction"
                                    : "the folder " + step + " on its way is a symbolic link or a junction");
    }
    if (at == std::string::npos) return Status::Ok();
  }
}

Result<std::string> WindowsFileSystem::ReadFileAtMost(const std::string& path, uint64_t max_size) {
  MI_RETURN_IF_ERROR(CheckNoLinkOnTheWay(path, "read the file"));
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (IsReparsePoint(attributes)) {
    return MakeError(ErrorKind::kInvalidInput, "read the file", path, "it is a symbolic link or a junction");
  }
  Handle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return LastError("read the file", path);
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return NotAnOrdinaryFile(path);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return LastError("read the file", path);
  if (static_cast<uint64_t>(size.QuadPart) > max_size) return TooLarge(path, max_size);
  std::string data;
  char buffer[1 << 16];
  DWORD got = 0;
  for (;;) {
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return LastError("read the file", path);
    if (got == 0) break;
    data.append(buffer, got);
  }
  return data;
}

Status WindowsFileSystem::WriteFile(const std::string& path, const std::string& data) {
  MI_RETURN_IF_ERROR(HoldWayTo(path, "write the file"));
  Status written = ReplaceFile(path, "write the file", [&](const std::wstring& partial) {
    Handle file(CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, AttributesFor(path), nullptr));
    if (!file.valid()) return false;
    return WriteWhole(file.get(), data);
  });
  if (written.ok()) unflushed_.push_back(WidePath(path));
  return written;
}

Status WindowsFileSystem::AppendFile(const std::string& path, const std::string& data) {
  MI_RETURN_IF_ERROR(HoldWayTo(path, "write to the file"));
  Handle file(CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.valid()) return LastError("write to the file", path);
  if (!WriteWhole(file.get(), data)) return LastError("write to the file", path);
  unflushed_.push_back(WidePath(path));
  return Status::Ok();
}

Status WindowsFileSystem::CopyOneFile(const std::string& source, const std::string& destination) {
  MI_RETURN_IF_ERROR(CheckNoLinkOnTheWay(source, "copy the file"));
  MI_RETURN_IF_ERROR(HoldWayTo(source, "copy the file"));
  MI_RETURN_IF_ERROR(HoldWayTo(destination, "copy to"));
  const DWORD attributes = GetFileAttributesW(WidePath(source).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError("copy the file", source);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return MakeError(ErrorKind::kIsAFolder, "copy the file", source, "it is a folder");
  // Never copied from through a link: what it leads to is neither the package's nor the course's.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return MakeError(ErrorKind::kInvalidInput, "copy the file", source, "it is a symbolic link or a junction");
  }
  {
    // A source that another program holds locked is named as such, not the copy's destination.
    Handle readable(CreateFileW(WidePath(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!readable.valid()) return LastError("read the file", source);
  }
  // The copy can be written, even when the package's file is read-only (from a CD): the
  // course's files stay the course's to renumber and, on failure, to take back.
  Status copied = ReplaceFile(destination, "copy to", [&](const std::wstring& partial) {
    return CopyFileW(WidePath(source).c_str(), partial.c_str(), TRUE) != 0 &&
           SetFileAttributesW(partial.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != 0;
  });
  // Its content reaches the disk at the next Flush, with every other copy's.
  if (copied.ok()) unflushed_.push_back(WidePath(destination));
  return copied;
}

Status WindowsFileSystem::CreateFolder(const std::string& path) {
  MI_RETURN_IF_ERROR(HoldWayTo(path, "create the folder"));
  if (!CreateDirectoryW(WidePath(Trimmed(path)).c_str(), nullptr)) return LastError("create the folder", path);
  if (AttributesFor(path) != FILE_ATTRIBUTE_NORMAL) SetFileAttributesW(WidePath(Trimmed(path)).c_str(), AttributesFor(path));
  return Status::Ok();
}

Status WindowsFileSystem::DeleteFile(const std::string& path) {
  MI_RETURN_IF_ERROR(HoldWayTo(path, "delete the file"));
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (mi::IsReadOnly(attributes)) return MakeError(ErrorKind::kReadOnly, "delete the file", path, "the file is read-only");
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return MakeError(ErrorKind::kIsAFolder, "delete the file", path, "it is a folder");
  }
  if (!DeleteFileW(WidePath(path).c_str())) return LastError("delete the file", path);
  return Status::Ok();
}

namespace {

bool HoldsReadOnly(const std::string& folder) {
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileW(WidePath(JoinPath(folder, "*")).c_str(), &data));
  if (find.get() == INVALID_HANDLE_VALUE) return false;
  do {
    const std::string name = Utf8(data.cFileName);
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (HoldsReadOnly(JoinPath(folder, name))) return true;
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
      return true;
    }
  } while (FindNextFileW(find.get(), &data));
  return false;
}

Status RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAW data;
  {
    FindHandle find(FindFirstFileW(WidePath(JoinPath(folder, "*")).c_str(), &data));
    if (find.get() != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = Utf8(data.cFileName);
        if (name == "." || name == "..") continue;
        const std::string path = JoinPath(folder, name);
        // What a link or junction leads to is not the folder's to delete.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
          return MakeError(ErrorKind::kInvalidInput, "delete the folder", path, "it is a symbolic link or a junction");
        }
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          MI_RETURN_IF_ERROR(RemoveTree(path));
        } else if (!DeleteFileW(WidePath(path).c_str())) {
          return LastError("delete the file", path);
        }
      } while (FindNextFileW(find.get(), &data));
    }
  }
  if (!RemoveDirectoryW(WidePath(folder).c_str())) return LastError("delete the folder", folder);
  return Status::Ok();
}

}  // namespace

Status WindowsFileSystem::DeleteFolder(const std::string& path) {
  // Checked as the way to it is, then let go of, as no folder held open can be removed.
  MI_RETURN_IF_ERROR(HoldWayTo(path, "delete the folder", true));
  ReleaseHeld(path);
  const std::string folder = Trimmed(path);
  const DWORD attributes = GetFileAttributesW(WidePath(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError("delete the folder", path);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return MakeError(ErrorKind::kNotAFolder, "delete the folder", path, "it is not a folder");
  if (HoldsReadOnly(folder)) return MakeError(ErrorKind::kReadOnly, "delete the folder", path, "it holds a read-only file");
  return RemoveTree(folder);
}

Status WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  MI_RETURN_IF_ERROR(HoldWayTo(from, "rename the file"));
  MI_RETURN_IF_ERROR(HoldWayTo(to, "rename the file"));
  ReleaseHeld(from);  // a folder this run renames
  if (!MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), 0)) return LastError("rename the file", from);
  return Status::Ok();
}

Status WindowsFileSystem::RemoveEmptyFolder(const std::string& path) {
  MI_RETURN_IF_ERROR(HoldWayTo(path, "remove the folder", true));
  ReleaseHeld(path);
  if (!RemoveDirectoryW(WidePath(Trimmed(path)).c_str())) return LastError("remove the folder", path);
  return Status::Ok();
}

Result<std::string> WindowsFileSystem::FileId(const std::string& path) {
  Handle file(CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::string();
    return LastError("look at", path, code);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) return LastError("look at", path);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::string();
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
         std::to_string(info.nFileIndexLow);
}

namespace {

// The attributes a file keeps when it is put back; the others the system sets itself.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

Result<std::string> WindowsFileSystem::Attributes(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::string();
    return LastError("look at", path, code);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::string();
  char text[16];
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(attributes & kKeptAttributes));
  return std::string(text);
}

Status WindowsFileSystem::RestoreAttributes(const std::string& path, const std::string& attributes) {
  unsigned long kept = 0;
  char rest = 0;
  if (std::sscanf(attributes.c_str(), "%lx%c", &kept, &rest) != 1 || (kept & ~static_cast<unsigned long>(kKeptAttributes))) {
    return MakeError(ErrorKind::kInvalidInput, "give back the attributes of", path, "its kept attributes cannot be read");
  }
  MI_RETURN_IF_ERROR(HoldWayTo(path, "give back the attributes of"));
  const std::wstring wide = WidePath(path);
  if (!SetFileAttributesW(wide.c_str(), kept == 0 ? FILE_ATTRIBUTE_NORMAL : static_cast<DWORD>(kept))) {
    return LastError("give back the attributes of", path);
  }
  return Status::Ok();
}

std::string WindowsFileSystem::ResolvedPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
  // Short (8.3) names become the long names that the folders' listings hold.
  size = GetLongPathNameW(full.c_str(), nullptr, 0);
  if (size != 0) {
    std::wstring long_path(size, L'\0');
    long_path.resize(GetLongPathNameW(full.c_str(), long_path.data(), size));
    if (!long_path.empty()) full = long_path;
  }
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return Utf8(full);
}

Status WindowsFileSystem::Flush(const std::string& path) {
  // A whole volume is flushed only with administrator rights, which the installer does not ask
  // for. So each file written since the last flush is flushed (its content, which a rename in a
  // folder does not carry along), then the file or folder named: a folder's own flush writes
  // out its entries, the renames and new names in it, which FAT32 and exFAT (USB sticks) keep
  // in no log of their own. Each failure is the flush's: what it could not make durable, the run
  // must not say is done.
  while (!unflushed_.empty()) {
    MI_RETURN_IF_ERROR(FlushOne(unflushed_.back(), false, path));
    unflushed_.pop_back();
  }
  return FlushOne(WidePath(Trimmed(path)), true, path);
}

}  // namespace mi
