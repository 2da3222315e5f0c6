// Who owns a folder, by its owner's security id, and a folder only its maker may use: the
// journal a run keeps beside the courses. Another user's stopped run is that user's (or an
// administrator's, started as that user) to put back: this process never acts as anyone else.
// A held folder is checked (no reparse point, its owner); what is done in it is still named by
// its path here.
#include "platform/windows/util_windows.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "platform/names.h"
#include "platform/windows/file_system_windows.h"

namespace mi {
namespace {

// The text form of a security id ("S-1-5-21-..."), and the account's name where it has one.
Owner OwnerOfSid(PSID sid) {
  Owner owner;
  LPWSTR text = nullptr;
  if (ConvertSidToStringSidW(sid, &text)) {
    owner.id = Utf8(text);
    LocalFree(text);
  }
  wchar_t name[256], domain[256];
  DWORD name_size = 256, domain_size = 256;
  SID_NAME_USE use;
  if (LookupAccountSidW(nullptr, sid, name, &name_size, domain, &domain_size, &use)) {
    owner.name = domain_size > 0 ? Utf8(domain) + "\\" + Utf8(name) : Utf8(name);
  } else {
    owner.name = owner.id;
  }
  return owner;
}

// The user this process runs as. What it makes is given its token's default owner, which for an
// administrator is the Administrators group: the journal's folder is given the user explicitly,
// so that it is told apart from another administrator's.
Owner UserOfProcess() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return Owner{};
  Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::unique_ptr<char[]> buffer(new char[size > 0 ? size : 1]);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size)) return Owner{};
  return OwnerOfSid(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid);
}

}  // namespace

Result<HeldFolderInfo> WindowsFileSystem::HoldFolder(const std::string& path) {
  // The folder itself, never what a junction or link there leads to.
  Handle folder(CreateFileW(WidePath(Trimmed(path)).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.valid()) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      return MakeError(ErrorKind::kNotFound, "open the folder", path, "it does not exist");
    }
    return LastError("open the folder", path, code);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder.get(), &info)) return LastError("open the folder", path);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return MakeError(ErrorKind::kInvalidInput, "open the folder", path, "it is a link or no folder");
  }
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD code = GetSecurityInfo(folder.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                     nullptr, nullptr, &descriptor);
  if (code != ERROR_SUCCESS) return LastError("read the owner of the folder", path, code);
  HeldFolderInfo result{OwnerOfSid(owner), std::nullopt};
  LocalFree(descriptor);
  // FILETIME counts 100 ns from 1601.
  const uint64_t made = (uint64_t{info.ftCreationTime.dwHighDateTime} << 32) | info.ftCreationTime.dwLowDateTime;
  if (made != 0) result.made = static_cast<int64_t>(made / 10000000) - 11644473600;
  return result;
}

Status WindowsFileSystem::CreatePrivateFolder(const std::string& path) {
  // Owned by this user, and protected from what its parent hands on: full control for its maker
  // and the system alone.
  const Owner self = UserOfProcess();
  if (self.id.empty()) return LastError("create the folder", path);
  const std::wstring sddl = L"O:" + Wide(self.id) + L"D:P(A;OICI;FA;;;" + Wide(self.id) + L")(A;OICI;FA;;;SY)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return LastError("create the folder", path);
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const BOOL made = CreateDirectoryW(WidePath(Trimmed(path)).c_str(), &attributes);
  const DWORD code = GetLastError();
  LocalFree(descriptor);
  if (!made) return LastError("create the folder", path, code);
  if (SplitLast(Trimmed(path)).name.rfind(".velquin", 0) == 0) {
    SetFileAttributesW(WidePath(Trimmed(path)).c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
  auto held = HoldFolder(path);
  if (!held.ok()) return held.error();
  if (!(held.value().owner == self)) {
    return MakeError(ErrorKind::kAlreadyExists, "create the folder", path,
                     "another folder was put in its place as it was made");
  }
  return Status::Ok();
}

Owner WindowsFileSystem::ActingAs() { return UserOfProcess(); }

Status WindowsFileSystem::ActAs(const Owner& owner) {
  if (owner == ActingAs()) return Status::Ok();
  return MakeError(ErrorKind::kAccessDenied, "act as the user", owner.name,
                   "the installer acts only as the user who started it");
}

void WindowsFileSystem::ActAsSelf() {}

}  // namespace mi
