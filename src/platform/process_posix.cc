/*
 * Finds the executable's folder through the /proc link and the state folder through environment
 * variables.
 */
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/process.h"

namespace mi {

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return ".";
    // readlink neither terminates its result nor reports a cut one, so only a length below the
    // buffer's size proves the path whole.
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  // Keeps the slash of the root: "/app" gives "/", while "/opt/app" gives "/opt".
  return cut == 0 ? "/" : path.substr(0, cut);
}

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A variable set to nothing counts as unset.
  if (state != nullptr && *state != '\0') return std::string(state) + "/velquin";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/state/velquin";
}

}  // namespace mi
