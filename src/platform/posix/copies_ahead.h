// Copies written ahead on a thread of their own while the installer goes on with other changes
// (it renames the pages that make room for them): each into an unnamed file in its
// destination's folder, which only Take puts in place. Once all are written, the thread has the
// volume take them to disk, so that the flush after the changes finds less left to write.
// Nothing shows in any folder before Take, and a stop leaves nothing behind: an unnamed file
// goes with the process.
#pragma once

#include <sys/stat.h>

#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/posix/io_posix.h"

namespace mi {

class CopiesAhead {
 public:
  // Native paths, as the thread opens them.
  struct Copy {
    std::string source;
    std::string folder;  // the destination's
    // The source's path below the folder `reads_root` (slashes), where it is opened beneath
    // that folder, following no link; empty: opened by `source`, its last component not followed.
    std::string beneath;
  };

  // Starts the thread on `copies`, each under its key (the destination as the caller names it).
  // `reads_root`, an open folder (or -1), is the folder that copies with a `beneath` path are
  // opened below; the thread keeps a descriptor of its own.
  explicit CopiesAhead(std::vector<std::pair<std::string, Copy>> copies, int reads_root = -1);
  // Waits for the thread; what was not taken goes, and the room it held on disk with it.
  ~CopiesAhead();
  CopiesAhead(const CopiesAhead&) = delete;
  CopiesAhead& operator=(const CopiesAhead&) = delete;

  // Once the thread has written them all, the unnamed file written under `key`: only when it
  // was written whole from `source` into `folder`, and `source` is still the same file, of the
  // same size and times. An Fd of -1 otherwise. Each is taken once.
  Fd Take(const std::string& key, std::string_view source, std::string_view folder);

 private:
  struct Entry {
    Copy copy;
    Fd written;
    struct stat source {};
  };
  void Write();  // the thread's work
  // The source of `copy` opened with `flags` (no link followed, no pipe waited on), or -1.
  int OpenSource(const Copy& copy, int flags) const;

  Fd reads_root_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> by_key_;
  std::promise<void> all_written_;
  std::future<void> written_;
  std::thread thread_;
};

}  // namespace mi
