/*
 * Asks the system where the process runs and where its executable lies, enlarging the buffer until
 * the path fits, and gives the local time and the state folder as text.
 */
#include <unistd.h>

#include <cerrno>

#include <string>

#include "platform/posix/io_posix.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace mi {

std::string CurrentFolder() {
  std::string path(4096, '\0');
  // ERANGE means the buffer was too small; another error gives the empty string.
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
  // Drops the zero bytes left after the path.
  path.resize(std::char_traits<char>::length(path.c_str()));
  return path;
}

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return ".";
    // readlink cuts a long path without an error, so a full buffer may hold only part of it and is
    // tried again at twice the size.
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

std::string NowIso8601() { return LocalIso8601(std::time(nullptr)); }

std::string LocalIso8601(std::time_t now) {
  struct tm local {}, utc {};
  // Both breakdowns are of the same instant, so their difference is the offset in force at that
  // time.
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
  return FormatIso8601(local, UtcOffsetMinutes(local, utc));
}

std::string StateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state") + "/velquin"; }

}  // namespace mi
