/*
 * Weighs, without changing anything, whether this process may add both a file and a folder to a
 * folder. Under Wine a read-only folder is refused at once; otherwise the folder's security is
 * checked against a copy of the process's token. A step that fails on the way gives Ok, so Ok is
 * no proof that adding will succeed.
 */
#include "platform/windows/access_windows.h"

#include <memory>

#include "platform/windows/util_windows.h"

namespace mi {
namespace {

// Wine names itself through an export of its ntdll, which Windows has not.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

Error MayNotAdd(const std::string& shown, const std::string& why) {
  return MakeError(ErrorKind::kAccessDenied, "change the folder", shown, why);
}

}  // namespace

Status CheckMayAddTo(const std::string& path, const std::string& shown) {
  const std::wstring wide = WidePath(path);
  if (UnderWine()) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_READONLY)) {
      return MayNotAdd(shown, "Access is denied: the folder is read-only");
    }
  }
  // AccessCheck needs the owner and group as well as the access list; without them it fails, and
  // the folder would pass unweighed.
  constexpr SECURITY_INFORMATION kWhat = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                         DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  // With no buffer this call fails by design, but leaves the bytes needed in size.
  GetFileSecurityW(wide.c_str(), kWhat, nullptr, 0, &size);
  if (size == 0) return Status::Ok();  // no security to read: the opening's answer stands
  std::unique_ptr<char[]> buffer(new char[size]);
  auto* descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(buffer.get());
  if (!GetFileSecurityW(wide.c_str(), kWhat, descriptor, size, &size)) return Status::Ok();
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &raw)) return Status::Ok();
  Handle process_token(raw);
  HANDLE copy = nullptr;
  // AccessCheck takes only an impersonation token, and a process's own is a primary one.
  if (!DuplicateToken(process_token.get(), SecurityImpersonation, &copy)) return Status::Ok();
  Handle token(copy);
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  // Both rights must be granted: a folder that admits new files but no subfolders is refused.
  DWORD desired = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
  MapGenericMask(&desired, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privileges_size = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  if (!AccessCheck(descriptor, token.get(), desired, &mapping, &privileges, &privileges_size, &granted, &allowed)) {
    return Status::Ok();  // a descriptor the system cannot weigh: the opening's answer stands
  }
  if (!allowed) return MayNotAdd(shown, SystemReason(ERROR_ACCESS_DENIED) + ": this user may not add files to it");
  return Status::Ok();
}

}  // namespace mi
