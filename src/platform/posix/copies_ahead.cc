#include "platform/posix/copies_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace mi {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

CopiesAhead::CopiesAhead(std::vector<std::pair<std::string, Copy>> copies, int reads_root)
    : reads_root_(reads_root < 0 ? -1 : ::fcntl(reads_root, F_DUPFD_CLOEXEC, 0)) {
  entries_.reserve(copies.size());
  by_key_.reserve(copies.size());
  for (auto& [key, copy] : copies) {
    if (!by_key_.emplace(std::move(key), entries_.size()).second) continue;  // the first of a destination
    entries_.push_back({std::move(copy), Fd(), {}});
  }
  written_ = all_written_.get_future();
  try {
    thread_ = std::thread([this] { Write(); });
  } catch (const std::system_error&) {
    all_written_.set_value();  // no thread to be had: every copy is made the usual way
  }
}

CopiesAhead::~CopiesAhead() {
  if (thread_.joinable()) thread_.join();
}

int CopiesAhead::OpenSource(const Copy& copy, int flags) const {
  // (O_PATH takes no other flags: it opens nothing for reading, so no pipe waits on it.)
  if ((flags & O_PATH) == 0) flags |= O_NONBLOCK;
  if (copy.beneath.empty()) return ::open(copy.source.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  if (reads_root_.get() < 0) {
    errno = ENOENT;
    return -1;
  }
  return OpenBeneathNoLinks(reads_root_.get(), copy.beneath, flags);
}

void CopiesAhead::Write() {
  int first = -1;
  for (Entry& entry : entries_) {
    // Not blocking on open: a pipe named like a package's file must not hang the thread. Nor
    // read through a link: such a copy is left to CopyOneFile, which refuses it.
    Fd in(OpenSource(entry.copy, O_RDONLY));
    if (in.get() < 0 || ::fstat(in.get(), &entry.source) != 0 || !S_ISREG(entry.source.st_mode)) continue;
    Fd out(::open(entry.copy.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (out.get() < 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;  // the folder is spelt otherwise on disk
      break;  // no unnamed files there, or no room: the copies are made the usual way
    }
    if (CopyContent(in.get(), entry.source, out.get()) != 0 || ::fchmod(out.get(), ModeOfCopy(entry.source.st_mode)) != 0) {
      break;  // a full disk, most likely: what is left is better not tried twice
    }
    entry.written = std::move(out);
    if (first < 0) first = entry.written.get();
  }
  // Its own descriptor: the files may be taken, and closed, while it flushes.
  Fd volume(first < 0 ? -1 : ::dup(first));
  all_written_.set_value();
  if (volume.get() >= 0) ::syncfs(volume.get());
}

Fd CopiesAhead::Take(const std::string& key, std::string_view source, std::string_view folder) {
  written_.wait();
  auto it = by_key_.find(key);
  if (it == by_key_.end()) return Fd();
  Entry& entry = entries_[it->second];
  Fd written = std::move(entry.written);
  // The source as it stands now, reached as it was: a file swapped for a link since is no
  // longer the file that was copied.
  struct stat now;
  Fd source_now(written.get() < 0 ? -1 : OpenSource(entry.copy, O_PATH));
  if (written.get() < 0 || entry.copy.source != source || entry.copy.folder != folder || source_now.get() < 0 ||
      ::fstat(source_now.get(), &now) != 0 || !SameFile(now, entry.source)) {
    return Fd();
  }
  return written;
}

}  // namespace mi
