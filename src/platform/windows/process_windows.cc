#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/names.h"
#include "platform/process.h"
#include "platform/windows/util_windows.h"

namespace mi {

std::string CurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  // The first call's size counts the terminating null and the second's result does not, so the
  // resize drops it: for C:\Work, 8 becomes 7.
  std::wstring wide(size, L'\0');
  wide.resize(GetCurrentDirectoryW(size, wide.data()));
  return Utf8(wide);
}

std::string ExecutableFolder() {
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (n == 0) return ".";
    if (n < wide.size()) {
      wide.resize(n);
      break;
    }
    wide.resize(wide.size() * 2);
  }
  // Windows gives a drive or network path, a "\\?\" path where it is long, and Wine "UNC\..." for
  // a program started from a network folder: each is the same folder.
  return FolderOfWindowsProgram(Utf8(wide));
}

std::string NowIso8601() { return LocalIso8601(std::time(nullptr)); }

std::string LocalIso8601(std::time_t now) {
  struct tm local {}, utc {};
  localtime_s(&local, &now);
  gmtime_s(&utc, &now);
  return FormatIso8601(local, UtcOffsetMinutes(local, utc));
}

std::string StateFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local != nullptr && *local != L'\0') return Utf8(local) + "\\Velquin";
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  return (profile ? Utf8(profile) : std::string("C:")) + "\\AppData\\Local\\Velquin";
}

}  // namespace mi
