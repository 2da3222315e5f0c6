/*
 * Creates a folder from the top down, one mkdir for each prefix that ends at a slash or at the end
 * of the path.
 */
#include "platform/posix_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace mi {

int MakeUserFolders(const std::string& folder) {
  // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos == folder.size() || folder[pos] == '/') {
      const std::string part = folder.substr(0, pos);
      // A prefix that exists already is the usual case and no failure.
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
  }
  return 0;
}

}  // namespace mi
