// The folders below the folder of the courses, held while a run changes them. Others may write
// the shell's folder: one of them could swap a course's Content for a junction or a symbolic link
// after the run looked at it, and a change made by its path would then land where the link leads.
//
// Each folder on the way to a change is opened once, the first time a change reaches it, without
// FILE_SHARE_DELETE: while the run holds it, no program may rename it, remove it or put anything
// else at its name. When it is held it is checked to be a folder and no reparse point, both on the
// handle (what Windows reports) and on its path (what Wine reports for a Unix link), and to be the
// very folder the path names. Before each change the folders on its way are checked once more to
// be no reparse point, which also refuses a swap made by something that no share mode binds.
//
// (Changes made relative to the held handles, NtCreateFile with a root directory and
// FileRenameInfo with one, would need no second look; Wine, under which the program is tested,
// refuses a rename relative to a root directory, so the path is checked and the way held instead.)
#include <string>
#include <unordered_map>

#include "platform/names.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/util_windows.h"

namespace mi {

struct WindowsFileSystem::HeldBeneath {
  std::string root;                                // the confining folder, without a trailing backslash
  HANDLE root_handle = INVALID_HANDLE_VALUE;       // held as the folders below it are
  std::unordered_map<std::string, HANDLE> folders; // by the folded path below the root
  HeldBeneath() = default;
  HeldBeneath(const HeldBeneath&) = delete;
  HeldBeneath& operator=(const HeldBeneath&) = delete;
  ~HeldBeneath() {
    for (auto& [key, handle] : folders) CloseHandle(handle);
    if (root_handle != INVALID_HANDLE_VALUE) CloseHandle(root_handle);
  }
};

namespace {

Error LinkOnTheWay(const std::string& operation, const std::string& path, const std::string& step) {
  return MakeError(ErrorKind::kInvalidInput, operation, path,
                   step == path ? "it is a symbolic link or a junction, and the installer changes nothing through a link"
                                : "the folder " + step +
                                      " on its way is a symbolic link or a junction, and the installer changes "
                                      "nothing through a link");
}

// Opens the folder `path` to hold it: the folder itself, never what a link there leads to, with
// read access so that its share mode binds every other opening (Windows applies a share mode only
// to a handle that may read, write or delete). INVALID_HANDLE_VALUE with the last error set, or
// with ERROR_REPARSE_TAG_INVALID for a reparse point or no folder.
HANDLE OpenHeld(const std::string& path) {
  const std::wstring wide = WidePath(path);
  HANDLE handle = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  BY_HANDLE_FILE_INFORMATION held{};
  BY_HANDLE_FILE_INFORMATION named{};
  bool sound = GetFileInformationByHandle(handle, &held) && (held.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
               !IsReparsePoint(held.dwFileAttributes) && !IsReparsePoint(GetFileAttributesW(wide.c_str()));
  if (sound) {
    // The name leads to the folder held, not to another put there between the opening and the look.
    Handle again(CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    sound = again.valid() && GetFileInformationByHandle(again.get(), &named) &&
            named.dwVolumeSerialNumber == held.dwVolumeSerialNumber && named.nFileIndexHigh == held.nFileIndexHigh &&
            named.nFileIndexLow == held.nFileIndexLow;
  }
  if (!sound) {
    CloseHandle(handle);
    SetLastError(ERROR_REPARSE_TAG_INVALID);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

}  // namespace

void WindowsFileSystem::ConfineBelow(const std::string& folder) {
  auto held = std::make_shared<HeldBeneath>();
  held->root = Trimmed(folder);
  // Not there, or a link: nothing below it is changed, which each change then says.
  held->root_handle = OpenHeld(held->root);
  held_beneath_ = std::move(held);
}

Status WindowsFileSystem::HoldWayTo(const std::string& path, const std::string& operation, bool path_is_folder) {
  if (!held_beneath_) return Status::Ok();
  HeldBeneath& held = *held_beneath_;
  const std::string& root = held.root;
  if (!LiesBelow(root, path)) return Status::Ok();
  if (held.root_handle == INVALID_HANDLE_VALUE) {
    held.root_handle = OpenHeld(root);
    if (held.root_handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      return code == ERROR_REPARSE_TAG_INVALID ? LinkOnTheWay(operation, path, root) : LastError(operation, path, code);
    }
  }
  const std::string target = Trimmed(path);
  // Each folder below the root on the way, and the target itself where it is the folder changed.
  for (size_t at = root.size() + 1;;) {
    size_t end = target.find('\\', at);
    const bool last = end == std::string::npos;
    if (last) end = target.size();
    const std::string_view step(target.data() + at, end - at);
    if (step.empty() || step == "." || step == "..") {
      return MakeError(ErrorKind::kInvalidInput, operation, path, "it leads out of the folder of the courses");
    }
    if (last && !path_is_folder) return Status::Ok();
    const std::string folder = target.substr(0, end);
    const std::string key = FoldedName(std::string_view(folder).substr(root.size() + 1));
    auto found = held.folders.find(key);
    if (found == held.folders.end()) {
      HANDLE handle = OpenHeld(folder);
      if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_REPARSE_TAG_INVALID) return LinkOnTheWay(operation, path, folder);
        // A folder not there yet (a course to be made): the change itself finds that.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Status::Ok();
        return LastError(operation, path, code);
      }
      held.folders.emplace(key, handle);
    } else if (IsReparsePoint(GetFileAttributesW(WidePath(folder).c_str()))) {
      return LinkOnTheWay(operation, path, folder);
    }
    if (last) return Status::Ok();
    at = end + 1;
  }
}

void WindowsFileSystem::ReleaseHeld(const std::string& folder) {
  if (!held_beneath_) return;
  HeldBeneath& held = *held_beneath_;
  const std::string target = Trimmed(folder);
  if (!LiesBelow(held.root, target)) return;
  const std::string key = FoldedName(std::string_view(target).substr(held.root.size() + 1));
  for (auto it = held.folders.begin(); it != held.folders.end();) {
    if (it->first == key || (it->first.size() > key.size() && it->first[key.size()] == '\\' &&
                             it->first.compare(0, key.size(), key) == 0)) {
      CloseHandle(it->second);
      it = held.folders.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace mi
