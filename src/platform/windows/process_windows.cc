#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "platform/windows/util_windows.h"

namespace mi {

std::string ExecutableFolder() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return ".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return ".";
  return cut == 2 && path[1] == ':' ? path.substr(0, 3) : path.substr(0, cut);  // "C:\" keeps its backslash
}

std::string NowIso8601() {
  const std::time_t now = std::time(nullptr);
  struct tm local {}, utc {};
  localtime_s(&local, &now);
  gmtime_s(&utc, &now);
  return FormatIso8601(local, UtcOffsetMinutes(local, utc));
}

std::string StateFolder() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local != nullptr && *local != '\0') return std::string(local) + "\\Velquin";
  const char* profile = std::getenv("USERPROFILE");
  return std::string(profile ? profile : "C:") + "\\AppData\\Local\\Velquin";
}

}  // namespace mi
