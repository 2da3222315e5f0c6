#include "platform/windows/file_system_windows.h"

#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/windows/util_windows.h"

// <windows.h> names these as macros; here they are this file system's own methods, and the
// system's functions are called by their wide ("W") names, with UTF-8 converted at the call.
#undef CopyFile
#undef DeleteFile
#undef MoveFile

namespace mi {
namespace {

std::string Trimmed(std::string path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// The installer's own entries beside the courses (its journal folder, the mark of a run put back
// by another user) are hidden, as Explorer hides such files, and as a dot hides them on Linux.
DWORD AttributesFor(const std::string& path) {
  return SplitLast(Trimmed(path)).name.rfind(".velquin", 0) == 0 ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
}

bool IsReadOnly(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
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
  return Status::Ok();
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

Result<std::string> WindowsFileSystem::ReadFileAtMost(const std::string& path, uint64_t max_size) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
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
  return ReplaceFile(path, "write the file", [&](const std::wstring& partial) {
    Handle file(CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, AttributesFor(path), nullptr));
    if (!file.valid()) return false;
    DWORD written = 0;
    return ::WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
           written == data.size();
  });
}

Status WindowsFileSystem::AppendFile(const std::string& path, const std::string& data) {
  Handle file(CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.valid()) return LastError("write to the file", path);
  DWORD written = 0;
  if (!::WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) ||
      written != data.size()) {
    return LastError("write to the file", path);
  }
  return Status::Ok();
}

Status WindowsFileSystem::CopyOneFile(const std::string& source, const std::string& destination) {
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
  return ReplaceFile(destination, "copy to", [&](const std::wstring& partial) {
    return CopyFileW(WidePath(source).c_str(), partial.c_str(), TRUE) != 0 &&
           SetFileAttributesW(partial.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != 0;
  });
}

Status WindowsFileSystem::CreateFolder(const std::string& path) {
  if (!CreateDirectoryW(WidePath(Trimmed(path)).c_str(), nullptr)) return LastError("create the folder", path);
  if (AttributesFor(path) != FILE_ATTRIBUTE_NORMAL) SetFileAttributesW(WidePath(Trimmed(path)).c_str(), AttributesFor(path));
  return Status::Ok();
}

Status WindowsFileSystem::DeleteFile(const std::string& path) {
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
  const std::string folder = Trimmed(path);
  const DWORD attributes = GetFileAttributesW(WidePath(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError("delete the folder", path);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return MakeError(ErrorKind::kNotAFolder, "delete the folder", path, "it is not a folder");
  if (HoldsReadOnly(folder)) return MakeError(ErrorKind::kReadOnly, "delete the folder", path, "it holds a read-only file");
  return RemoveTree(folder);
}

Status WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  if (!MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), 0)) return LastError("rename the file", from);
  return Status::Ok();
}

Status WindowsFileSystem::RemoveEmptyFolder(const std::string& path) {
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
  // for: the file or folder named is flushed, and copies are moved into place write-through.
  Handle handle(CreateFileW(WidePath(Trimmed(path)).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle.valid()) FlushFileBuffers(handle.get());
  return Status::Ok();
}

}  // namespace mi
