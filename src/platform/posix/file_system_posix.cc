#include "platform/posix/file_system_posix.h"
#include "platform/posix/identity_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <functional>
#include <memory>

#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/posix/io_posix.h"
#include "platform/posix/native_path.h"
#include "platform/posix/remove_tree.h"

namespace mi {
namespace {

// `path` with slashes for separators, into `out` (whose room is used again).
void AssignSlashes(const std::string& path, std::string* out) {
  out->assign(path);
  for (char& c : *out) c = c == '\\' ? '/' : c;  // a store for every byte: the loop vectorizes
}

std::string ToSlashes(const std::string& path) {
  std::string out;
  AssignSlashes(path, &out);
  return out;
}

Error SystemError(int err, const std::string& operation, const std::string& path) {
  return PosixError(err, operation, ToSlashes(path));
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsReadOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

// Writes a file beside `target` under a hidden temporary name, then renames it over `target`,
// so that a failure (a full disk) never leaves a half-written file in place of a whole one.
// Where nothing stands at `target` and `unnamed` points to true, the file is written unnamed and
// linked in once whole instead; `*unnamed` is cleared where the system cannot link such files in
// at all. A null `unnamed`: the named way only.
// `fill` writes the content into the open descriptor and returns 0 or an errno value; it may run
// twice.
Status ReplaceFile(const std::string& target, bool exists, const std::string& operation, const std::string& shown,
                   mode_t mode, bool* unnamed, const std::function<int(int)>& fill) {
  struct stat st;
  if (exists && ::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return MakeError(ErrorKind::kIsAFolder, operation, shown, "a folder has that name");
    if (IsReadOnlyFile(st)) return MakeError(ErrorKind::kReadOnly, operation, shown, "the file is read-only");
  }
  if (!exists && unnamed != nullptr && *unnamed) {
    Fallback fallback = Fallback::kNone;
    const int err = WriteThenLink(target, mode, fill, &fallback);
    if (fallback == Fallback::kNone) {
      if (err != 0) return SystemError(err, operation, shown);
      return Status::Ok();
    }
    // Else every file would be written twice.
    if (fallback == Fallback::kCannotLink) *unnamed = false;
  }
  const int err = WriteThenRename(ToSlashes(PartialCopyPath(target)), target, mode, false, fill);
  if (err != 0) return SystemError(err, operation, shown);
  return Status::Ok();
}

// Whether no file could ever have this path: a name or a path longer than the system takes.
// (Names are looked up in the folder's listing, which never asks the system about them.)
bool TooLongToExist(const std::string& native) {
  if (native.size() >= PATH_MAX) return true;
  const size_t cut = native.find_last_of('/');
  return native.size() - (cut == std::string::npos ? 0 : cut + 1) > NAME_MAX;
}

// Opens the folder `relative` (slashes between its components) beneath the open folder `root`,
// following no link on the way and never leaving it: the kernel resolves it so where it can,
// else one component at a time. The descriptor (O_PATH), or -1 with errno set: ELOOP where a
// component is a link, EXDEV where one steps out.
int OpenBeneath(int root, const std::string& relative) {
  if (relative.empty()) return ::fcntl(root, F_DUPFD_CLOEXEC, 0);
  return OpenBeneathNoLinks(root, relative, O_PATH | O_DIRECTORY);
}

// The error of a change that could not reach its path beneath the folder of the courses.
Error PinError(int err, const std::string& operation, const std::string& path) {
  if (err == ELOOP) {
    return MakeError(ErrorKind::kInvalidInput, operation, ToSlashes(path),
                     "a folder on its way is a link, and the installer changes nothing through a link");
  }
  if (err == EXDEV) {
    return MakeError(ErrorKind::kInvalidInput, operation, ToSlashes(path), "it leads out of the folder of the courses");
  }
  if (err == ESTALE) {
    return MakeError(ErrorKind::kInvalidInput, operation, ToSlashes(path),
                     "its folder was moved away and another put in its place meanwhile");
  }
  return SystemError(err, operation, path);
}

}  // namespace

void PosixFileSystem::ConfineBelow(const std::string& folder) {
  const std::string native = WithoutTrailingSlashes(Resolve(folder));
  Fd root(::open(native.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) return;  // not there: nothing below it is changed
  root_ = native;
  root_fd_ = std::move(root);
  pinned_fd_ = Fd();
  pinned_dir_.clear();
  // Where /proc is not mounted, the folders on the way are checked, not held.
  struct stat st;
  proc_ = ::stat(("/proc/self/fd/" + std::to_string(root_fd_.get())).c_str(), &st) == 0;
}

void PosixFileSystem::ConfineReadsBelow(const std::string& folder) {
  const std::string native = WithoutTrailingSlashes(Resolve(folder));
  read_root_ = native;
  // Not there: nothing below it can be opened, which every read then says.
  read_root_fd_ = Fd(::open(native.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool PosixFileSystem::BeneathReads(std::string_view native, std::string_view* relative) {
  if (read_root_.empty() || native.size() <= read_root_.size() + 1 ||
      native.compare(0, read_root_.size(), read_root_) != 0 || native[read_root_.size()] != '/') {
    return false;
  }
  std::string_view below;
  if (Beneath(native, &below) || (!held_.empty() && HeldFolder(FolderPart(native)) != nullptr)) return false;
  *relative = native.substr(read_root_.size() + 1);
  return true;
}

bool PosixFileSystem::Beneath(std::string_view native, std::string_view* relative) const {
  if (root_.empty() || native.size() <= root_.size() + 1 || native.compare(0, root_.size(), root_) != 0 ||
      native[root_.size()] != '/') {
    return false;
  }
  *relative = native.substr(root_.size() + 1);
  return true;
}

int PosixFileSystem::FolderBeneath(std::string_view relative) {
  if (relative.empty()) return root_fd_.get();
  if (pinned_fd_.get() >= 0 && relative == pinned_dir_) {
    // Still the folder there now (someone may have moved it, or this run removed it).
    struct stat held, there;
    if (::fstat(pinned_fd_.get(), &held) == 0 &&
        ::fstatat(root_fd_.get(), pinned_dir_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_ino == there.st_ino && held.st_dev == there.st_dev) {
      return pinned_fd_.get();
    }
  }
  pinned_fd_ = Fd();
  pinned_dir_.assign(relative);
  pinned_fd_ = Fd(OpenBeneath(root_fd_.get(), pinned_dir_));
  return pinned_fd_.get();
}

bool PosixFileSystem::Pin(const std::string& native, std::string* pinned) {
  if (!held_.empty()) {
    if (const Held* held = HeldFolder(FolderPart(native))) return PinHeld(*held, FolderPart(native), NamePart(native), pinned);
  }
  std::string_view relative;
  if (!Beneath(native, &relative)) {
    *pinned = native;
    return true;
  }
  const size_t cut = relative.find_last_of('/');
  const std::string_view leaf = cut == std::string_view::npos ? relative : relative.substr(cut + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") {
    errno = EXDEV;
    return false;
  }
  const int folder = FolderBeneath(cut == std::string_view::npos ? std::string_view() : relative.substr(0, cut));
  if (folder < 0) return false;
  if (!proc_) {
    *pinned = native;
    return true;
  }
  *pinned = "/proc/self/fd/" + std::to_string(folder) + "/";
  *pinned += leaf;
  return true;
}

PosixFileSystem::Names& PosixFileSystem::NamesOf(const std::string& dir, const struct stat& st) {
  // A renumbering works in one folder thousands of times: the last one is kept at hand.
  if (last_names_ == nullptr || last_dir_ != dir) {
    last_names_ = &names_[dir];
    last_dir_ = dir;
  }
  Names& names = *last_names_;
  if (names.ours) {
    // The folder's time changed through our own last change in it.
    names.mtime = st.st_mtim;
    names.ours = false;
  }
  if (names.inode != st.st_ino || names.mtime.tv_sec != st.st_mtim.tv_sec ||
      names.mtime.tv_nsec != st.st_mtim.tv_nsec) {
    names = Names();
    names.mtime = st.st_mtim;
    names.inode = st.st_ino;
    DirHandle handle(::opendir(dir.c_str()));
    while (handle) {
      const dirent* entry = ::readdir(handle.get());
      if (entry == nullptr) break;
      const std::string_view real = entry->d_name;
      if (names.spelled.Insert(real)) continue;
      names.case_twins = true;
      std::string* kept = names.spelled.Find(real);
      if (ListsBefore(real, *kept)) kept->assign(real);
    }
  }
  return names;
}

std::string PosixFileSystem::FindNoCase(const std::string& folder, const std::string& name, const struct stat& st) {
  Names& names = NamesOf(folder.empty() ? "." : folder, st);
  const std::string* found = names.spelled.Find(name);
  if (found == nullptr) return "";
  // Where names differ only in letter case (which Windows never holds: another user's twin of a
  // course, made beside it), the names keep one spelling of them; a name spelt exactly as on
  // disk is that entry itself, as on every path without twins, never its twin.
  if (names.case_twins && *found != name) {
    struct stat exact;
    const std::string path = (folder.empty() ? std::string() : folder.back() == '/' ? folder : folder + "/") + name;
    if (::lstat(path.c_str(), &exact) == 0) return name;
  }
  return *found;
}

PosixFileSystem::Names* PosixFileSystem::KeptNamesOf(std::string_view dir) {
  if (last_names_ != nullptr && last_dir_ == dir) return last_names_;
  auto it = names_.find(std::string(dir));
  return it == names_.end() ? nullptr : &it->second;
}

void PosixFileSystem::Noted(const std::string& native, bool added) {
  const std::string_view dir = FolderPart(native);
  Names* names = KeptNamesOf(dir);
  if (names == nullptr) return;
  const std::string_view name = NamePart(native);
  if (added) {
    // A name added beside one that differs only in letter case makes the folder one of twins.
    if (!names->spelled.Insert(name) && *names->spelled.Find(name) != name) names->case_twins = true;
  } else if (names->case_twins) {
    const std::string forget(dir);
    last_names_ = nullptr;
    names_.erase(forget);  // another spelling may stand behind it: read the folder again
    return;
  } else {
    names->spelled.Erase(name);
  }
  names->ours = true;
}

void PosixFileSystem::NotedRename(const std::string& source, const std::string& target) {
  // Within one folder, the kept name takes its new spelling in place.
  const std::string_view dir = FolderPart(source);
  Names* names = dir == FolderPart(target) ? KeptNamesOf(dir) : nullptr;
  if (names == nullptr || names->case_twins) {
    Noted(source, false);
    Noted(target, true);
    return;
  }
  names->ours = true;
  names->spelled.Rename(NamePart(source), NamePart(target), false);
}

PosixFileSystem::Names* PosixFileSystem::NamesAtHand(std::string_view dir) {
  return last_names_ != nullptr && !last_names_->case_twins && last_dir_ == dir ? last_names_ : nullptr;
}

bool PosixFileSystem::KnownSpelling(std::string* native, bool* free, uint32_t* hash) {
  // A renumbering renames thousands of files in one folder, one after the other: the names kept
  // for the folder at hand, in step with those renames, say whether the new name is taken in
  // another letter case, without asking the system each time.
  const std::string_view dir = FolderPart(*native);
  if (last_names_ == nullptr || last_dir_ != dir || last_names_->case_twins) {
    *native = Resolve(*native);  // twins: the exact spelling first, as Resolve has it
    return false;
  }
  const std::string_view leaf = NamePart(*native);
  *hash = NameSet::HashOf(leaf);
  const std::string* found = last_names_->spelled.Find(leaf, *hash);
  *free = found == nullptr;
  if (found != nullptr && *found != leaf) native->replace(native->size() - leaf.size(), leaf.size(), *found);
  return true;
}

int PosixFileSystem::OpenFolder(Names& names, std::string_view dir) {
  if (names.folder.get() < 0) {
    std::string_view relative;
    Fd opened(Beneath(dir, &relative) ? OpenBeneath(root_fd_.get(), std::string(relative))
                                      : ::open(std::string(dir).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (opened.get() >= 0 && ::fstat(opened.get(), &st) == 0 && st.st_ino == names.inode) {
      names.folder = std::move(opened);
    }
  }
  return names.folder.get() >= 0 ? names.folder.get() : AT_FDCWD;
}

std::string PosixFileSystem::ResolvedPath(const std::string& path) {
  bool exists = false;
  std::string native = Resolve(path, &exists);
  return exists ? native : path;
}

std::string PosixFileSystem::Resolve(const std::string& path, bool* exists) {
  std::string native = ToSlashes(path);
  bool found = false;
  std::string out = ResolveNative(native, &found);
  if (exists != nullptr) *exists = found;
  return out;
}

// Looks the last component up in its folder's names (kept per folder), so that neither a name
// in another letter case nor a name that does not exist costs a search of the folder on disk.
std::string PosixFileSystem::ResolveNative(std::string native, bool* exists) {
  *exists = false;
  const bool trailing = native.size() > 1 && native.back() == '/';
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  const size_t cut = native.find_last_of('/');
  std::string parent = cut == std::string::npos ? "" : (cut == 0 ? "/" : native.substr(0, cut));
  const std::string leaf = cut == std::string::npos ? native : native.substr(cut + 1);
  struct stat st;
  if (leaf.empty() || leaf == "." || leaf == "..") {
    *exists = ::stat(native.c_str(), &st) == 0;
    return native;
  }
  if (::stat(parent.empty() ? "." : parent.c_str(), &st) != 0) {
    if (errno != ENOENT || parent.empty() || parent == "/") return native;
    bool parent_exists = false;
    parent = ResolveNative(parent, &parent_exists);
    if (!parent_exists || ::stat(parent.c_str(), &st) != 0) return parent + "/" + leaf;
  }
  std::string out = parent.empty() ? "" : (parent.back() == '/' ? parent : parent + "/");
  if (!S_ISDIR(st.st_mode)) return out + leaf;
  const std::string real = FindNoCase(parent, leaf, st);
  *exists = !real.empty();
  out += real.empty() ? leaf : real;
  return trailing ? out + "/" : out;
}

int PosixFileSystem::StatResolved(const std::string& path, struct stat* st) {
  bool exists = false;
  const std::string native = Resolve(path, &exists);
  if (!exists) {
    errno = ENOENT;
    return -1;
  }
  return ::stat(native.c_str(), st);
}

int PosixFileSystem::OpenNative(const std::string& native, int flags) {
  std::string_view relative;
  if (BeneathReads(native, &relative)) {
    if (read_root_fd_.get() < 0) {
      errno = ENOENT;
      return -1;
    }
    return OpenBeneathNoLinks(read_root_fd_.get(), std::string(relative), flags);
  }
  std::string pinned;
  if (!Pin(native, &pinned)) return -1;
  return ::open(pinned.c_str(), flags | O_CLOEXEC);
}

int PosixFileSystem::OpenResolved(const std::string& path, int flags) {
  const int fd = OpenNative(ToSlashes(path), flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  // A folder or the file in another letter case.
  return OpenNative(Resolve(path), flags);
}

std::string PosixFileSystem::DisplayPath(const std::string& path) const { return ToSlashes(path); }

Result<EntryKind> PosixFileSystem::Stat(const std::string& path) {
  struct stat st;
  if (StatResolved(path, &st) != 0) {
    if (errno == ENOENT && TooLongToExist(ToSlashes(path))) errno = ENAMETOOLONG;
    if (errno == ENOENT || errno == ENOTDIR) return EntryKind::kNone;
    return SystemError(errno, "look at", path);
  }
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  return EntryKind::kFile;
}

Result<std::vector<DirEntry>> PosixFileSystem::ListEntries(const std::string& folder) {
  const std::string native = WithoutTrailingSlashes(Resolve(folder));
  DirHandle dir;
  std::string_view relative;
  if (BeneathReads(native, &relative)) {
    // Below the package folder, listed as it is beneath it: a folder on the way, or the folder
    // itself, that is a link is not listed.
    errno = ENOENT;
    const int opened = read_root_fd_.get() < 0 ? -1
                                               : OpenBeneathNoLinks(read_root_fd_.get(), std::string(relative),
                                                                    O_RDONLY | O_DIRECTORY | O_NONBLOCK);
    if (opened < 0 && errno == ELOOP) {
      return MakeError(ErrorKind::kInvalidInput, "read the folder", ToSlashes(folder),
                       "it is a symbolic link, or a folder on its way is one");
    }
    if (opened >= 0) {
      dir.reset(::fdopendir(opened));  // which closes it with the listing
      if (!dir) {
        const int err = errno;
        ::close(opened);
        errno = err;
      }
    }
  } else {
    dir.reset(::opendir(native.empty() ? "." : native.c_str()));
  }
  if (!dir) return SystemError(errno, "read the folder", folder);
  std::vector<DirEntry> entries;
  const int dir_fd = ::dirfd(dir.get());
  while (dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::kNone;
    bool special = false;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
    }
    if (type == DT_REG) {
      kind = EntryKind::kFile;
    } else if (type == DT_DIR) {
      kind = EntryKind::kFolder;
    } else if (type == DT_LNK) {
      // Listed as what it leads to, marked as a link.
      special = true;
      struct stat st;
      if (::fstatat(dir_fd, entry->d_name, &st, 0) == 0) {
        kind = S_ISDIR(st.st_mode) ? EntryKind::kFolder : S_ISREG(st.st_mode) ? EntryKind::kFile : EntryKind::kNone;
      }
      if (kind == EntryKind::kNone) kind = EntryKind::kFile;  // a link that leads nowhere
    } else {
      kind = EntryKind::kFile;  // a pipe, a device, a socket
      special = true;
    }
    entries.push_back({name, kind, name[0] == '.', special});
  }
  return entries;
}

Result<std::string> PosixFileSystem::ReadFileAtMost(const std::string& path, uint64_t max_size) {
  // Not blocking on open: a pipe named like the file must not hang the installer. Nor read
  // through a link: what it leads to is no file of the package or of the course.
  Fd in(OpenResolved(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW));
  if (in.get() < 0 && errno == ELOOP) {
    return MakeError(ErrorKind::kInvalidInput, "read the file", ToSlashes(path),
                     "it is a symbolic link, or a folder on its way is one");
  }
  if (in.get() < 0) return SystemError(errno, "read the file", path);
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return SystemError(errno, "read the file", path);
  if (S_ISDIR(st.st_mode)) return MakeError(ErrorKind::kIsAFolder, "read the file", ToSlashes(path), "it is a folder");
  if (!S_ISREG(st.st_mode)) return NotAnOrdinaryFile(ToSlashes(path));
  if (static_cast<uint64_t>(st.st_size) > max_size) return TooLarge(ToSlashes(path), max_size);
  std::string data;
  if (const int err = ReadAll(in.get(), &data); err != 0) return SystemError(err, "read the file", path);
  return data;
}

Status PosixFileSystem::WriteFile(const std::string& path, const std::string& data) {
  bool exists = false;
  const std::string target = Resolve(path, &exists);
  std::string pinned;
  if (!Pin(target, &pinned)) return PinError(errno, "write the file", path);
  const CourseScope acting = ActForCourse(target);
  Status status = ReplaceFile(pinned, exists, "write the file", ToSlashes(path), 0644, &unnamed_files_, [&](int fd) {
    if (!WriteAll(fd, data.data(), data.size())) return errno;
    return 0;
  });
  if (status.ok()) Noted(target, true);
  return status;
}

Status PosixFileSystem::AppendFile(const std::string& path, const std::string& data) {
  bool exists = false;
  const std::string target = Resolve(path, &exists);
  bool created = false;
  std::string pinned;
  if (!Pin(target, &pinned)) return PinError(errno, "write to the file", path);
  const CourseScope acting = ActForCourse(target);
  Fd out(OpenOrdinaryFile(pinned, O_WRONLY | O_APPEND, 0644, &created));
  if (out.get() < 0) {
    if (errno == EINVAL || errno == ELOOP) {
      return MakeError(ErrorKind::kInvalidInput, "write to the file", ToSlashes(path),
                       "it is not an ordinary file (a link, a pipe or a device is in its place)");
    }
    return SystemError(errno, "write to the file", path);
  }
  if (!WriteAll(out.get(), data.data(), data.size())) return SystemError(errno, "write to the file", path);
  if (out.Close() != 0) return SystemError(errno, "write to the file", path);
  if (!exists) Noted(target, true);
  return Status::Ok();
}

void PosixFileSystem::WriteAhead(const std::vector<std::pair<std::string, std::string>>& copies) {
  ahead_.reset();
  // Run as root, each copy is made with its course owner's rights, which a thread of its own
  // would not have: they are made one by one.
  if (!unnamed_files_ || copies.empty() || (as_root_ && !root_.empty())) return;
  // Each copy written ahead holds a descriptor open until it is taken: a quarter of what the
  // process may hold at most, so that the installer's own files always find one.
  size_t most = 256;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    most = std::min<size_t>(most, limit.rlim_cur / 4);
  }
  std::vector<std::pair<std::string, CopiesAhead::Copy>> ahead;
  ahead.reserve(std::min(copies.size(), most));
  for (const auto& [from, to] : copies) {
    if (ahead.size() == most) break;
    const std::string destination = ToSlashes(to);
    std::string source = ToSlashes(from);
    // A package's file is read beneath the package folder, as CopyOneFile reads it.
    std::string_view relative;
    std::string beneath = BeneathReads(source, &relative) ? std::string(relative) : std::string();
    ahead.push_back({to, {std::move(source), std::string(FolderPart(destination)), std::move(beneath)}});
  }
  if (!ahead.empty()) ahead_ = std::make_unique<CopiesAhead>(std::move(ahead), read_root_fd_.get());
}

void PosixFileSystem::DropWrittenAhead() { ahead_.reset(); }

bool PosixFileSystem::TakeCopyAhead(const std::string& source, const std::string& destination) {
  // After a renumbering, the copies go into the folder at hand: as a rename does, the kept names
  // say whether the name is free, and the file is linked in from the open folder.
  std::string& target = rename_target_;
  AssignSlashes(destination, &target);
  bool free_name = false;
  uint32_t name_hash = 0;
  const bool looked_up = KnownSpelling(&target, &free_name, &name_hash);
  if (looked_up ? !free_name : Exists(target)) return false;  // a copy that replaces a file goes the usual way
  const std::string_view dir = FolderPart(target);
  Fd written = ahead_->Take(destination, ToSlashes(source), dir);
  if (written.get() < 0) return false;
  Names* names = looked_up ? NamesAtHand(dir) : nullptr;
  const int folder_fd = names != nullptr ? OpenFolder(*names, dir) : AT_FDCWD;
  std::string pinned;
  if (folder_fd == AT_FDCWD && !Pin(target, &pinned)) return false;
  const char* name = folder_fd == AT_FDCWD ? pinned.c_str() : NamePart(target).data();
  Fallback fallback = Fallback::kNone;
  if (LinkUnnamed(written, folder_fd, name, &fallback) != 0 || fallback != Fallback::kNone) {
    if (fallback == Fallback::kCannotLink) unnamed_files_ = false;
    return false;
  }
  Noted(target, true);
  ++copies_taken_ahead_;
  return true;
}

Status PosixFileSystem::CopyOneFile(const std::string& source, const std::string& destination) {
  if (ahead_ != nullptr && TakeCopyAhead(source, destination)) return Status::Ok();
  // Run as root, a package's file is read with the rights of the owner of the course it goes
  // to, so that it reaches nobody who could not read it; a copy the run kept in its own journal
  // folder is read with the run's own, and put back with the owner's.
  bool exists = false;
  const std::string target = Resolve(destination, &exists);
  const bool source_ours = as_root_ && HeldFolder(FolderPart(ToSlashes(source))) != nullptr;
  CourseScope acting = source_ours || !as_root_ ? CourseScope() : ActForCourse(target);
  // Never read through a link: what it leads to is neither the package's nor the course's.
  // Nor waited on: a pipe or a device put at its name is refused at once, below.
  Fd in(OpenResolved(source, O_RDONLY | O_NONBLOCK | O_NOFOLLOW));
  if (in.get() < 0 && errno == ELOOP) {
    return MakeError(ErrorKind::kInvalidInput, "copy the file", ToSlashes(source),
                     "it is a symbolic link, or a folder on its way is one");
  }
  if (in.get() < 0 && errno == EACCES && acting.active()) {
    return MakeError(ErrorKind::kAccessDenied, "copy the file", ToSlashes(source),
                     "the owner of the course it goes to may not read it, and run as an administrator the "
                     "installer copies into a course only what the course's owner may read");
  }
  if (in.get() < 0) return SystemError(errno, "copy the file", source);
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return SystemError(errno, "copy the file", source);
  if (S_ISDIR(st.st_mode)) return MakeError(ErrorKind::kIsAFolder, "copy the file", ToSlashes(source), "it is a folder");
  if (!S_ISREG(st.st_mode)) {
    return MakeError(ErrorKind::kInvalidInput, "copy the file", ToSlashes(source),
                     "it is not an ordinary file (a pipe or a device is in its place), and the installer copies "
                     "only files: put the file itself in its place");
  }
  if (source_ours) acting = ActForCourse(target);
  struct stat target_st;
  if (exists && ::stat(target.c_str(), &target_st) == 0 && target_st.st_ino == st.st_ino && target_st.st_dev == st.st_dev) {
    return Status::Ok();  // a file copied onto itself
  }
  std::string pinned;
  if (!Pin(target, &pinned)) return PinError(errno, "copy to", destination);
  Status status = ReplaceFile(pinned, exists, "copy to", ToSlashes(destination), ModeOfCopy(st.st_mode),
                              &unnamed_files_,
                              [&](int fd) {
                                const int err = CopyContent(in.get(), st, fd);
                                return err;
                              });
  if (status.ok()) Noted(target, true);
  return status;
}

Status PosixFileSystem::CreateFolder(const std::string& path) {
  const std::string native = WithoutTrailingSlashes(Resolve(path));
  std::string pinned;
  if (!Pin(native, &pinned)) return PinError(errno, "create the folder", path);
  const CourseScope acting = ActForCourse(native);
  if (::mkdir(pinned.c_str(), 0777) != 0) return SystemError(errno, "create the folder", path);
  Noted(native, true);
  // A folder made in a shared one takes its group permissions, whatever this user's umask: the
  // others who share it can then go on with a course, or finish and remove a stopped run's
  // journal. Changed through the folder just made, never through a link put in its place.
  Fd made(::open(pinned.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st, parent;
  const std::string folder(FolderPart(native));
  if (made.get() >= 0 && ::fstat(made.get(), &st) == 0 && st.st_uid == CurrentFileUser() &&
      ::stat(folder.c_str(), &parent) == 0) {
    const mode_t mode = (st.st_mode & 07707) | (parent.st_mode & 0070);
    if (mode != (st.st_mode & 07777)) (void)::fchmod(made.get(), mode);
  }
  return Status::Ok();
}

Status PosixFileSystem::DeleteFile(const std::string& path) {
  const std::string native = Resolve(path);
  std::string pinned;
  if (!Pin(native, &pinned)) return PinError(errno, "delete the file", path);
  struct stat st;
  if (::lstat(pinned.c_str(), &st) != 0) return SystemError(errno, "delete the file", path);
  if (S_ISDIR(st.st_mode)) return MakeError(ErrorKind::kIsAFolder, "delete the file", ToSlashes(path), "it is a folder");
  if (IsReadOnlyFile(st)) return MakeError(ErrorKind::kReadOnly, "delete the file", ToSlashes(path), "the file is read-only");
  if (::unlink(pinned.c_str()) != 0) return SystemError(errno, "delete the file", path);
  Noted(native, false);
  return Status::Ok();
}

Status PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  // Spelt into buffers kept from one rename to the next: a renumbering makes thousands.
  std::string& source = rename_source_;
  std::string& target = rename_target_;
  AssignSlashes(from, &source);
  AssignSlashes(to, &target);
  bool free_name = false;
  uint32_t name_hash = 0;
  const bool looked_up = KnownSpelling(&target, &free_name, &name_hash);
  // A renumbering renames thousands of files within the folder at hand: they are named from the
  // open folder, so that the system does not walk its path twice for each of them, and its kept
  // names take the new name in place.
  const std::string_view dir = FolderPart(source);
  Names* names = FolderPart(target) == dir && (held_.empty() || HeldFolder(dir) == nullptr) ? NamesAtHand(dir) : nullptr;
  const int folder_fd = names != nullptr ? OpenFolder(*names, dir) : AT_FDCWD;
  const std::string_view source_name = NamePart(source), target_name = NamePart(target);
  // Elsewhere, each path through its folder beneath the folder of the courses.
  std::string& pinned_source = pinned_source_;
  std::string& pinned_target = pinned_target_;
  auto pin_both = [&] {
    if (!Pin(source, &pinned_source)) return false;
    // The source's folder may be held for the target's: the target's is held apart.
    std::string_view relative;
    if (!Beneath(target, &relative) || !proc_ || HeldFolder(FolderPart(target)) != nullptr) {
      return Pin(target, &pinned_target);
    }
    const size_t cut = relative.find_last_of('/');
    if (cut == std::string_view::npos) return Pin(target, &pinned_target);
    target_folder_ = Fd(OpenBeneath(root_fd_.get(), std::string(relative.substr(0, cut))));
    if (target_folder_.get() < 0) return false;
    pinned_target = "/proc/self/fd/" + std::to_string(target_folder_.get()) + "/" + std::string(relative.substr(cut + 1));
    return true;
  };
  int rc = 0;
  if (folder_fd == AT_FDCWD) {
    if (!pin_both()) return PinError(errno, "rename the file", from);
    rc = ::renameat2(AT_FDCWD, pinned_source.c_str(), AT_FDCWD, pinned_target.c_str(), RENAME_NOREPLACE);
  } else {
    rc = ::renameat2(folder_fd, source_name.data(), folder_fd, target_name.data(), RENAME_NOREPLACE);
  }
  if (rc != 0 && errno == ENOENT) {
    // A folder or the source in another letter case.
    names = nullptr;
    source = Resolve(from);
    target = Resolve(to);
    if (!pin_both()) return PinError(errno, "rename the file", from);
    rc = ::renameat2(AT_FDCWD, pinned_source.c_str(), AT_FDCWD, pinned_target.c_str(), RENAME_NOREPLACE);
  }
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without RENAME_NOREPLACE: look first.
    if (!pin_both()) return PinError(errno, "rename the file", from);
    if (Exists(pinned_target)) {
      return MakeError(ErrorKind::kAlreadyExists, "rename the file", ToSlashes(from), ToSlashes(to) + " exists already");
    }
    rc = ::rename(pinned_source.c_str(), pinned_target.c_str());
  }
  if (rc != 0) return SystemError(errno, "rename the file", from);
  if (names != nullptr) {
    // The names kept for the folder at hand take the new one where the old one was.
    names->ours = true;
    names->spelled.Rename(source_name, target_name, free_name,
                          looked_up ? name_hash : NameSet::HashOf(target_name));
  } else {
    NotedRename(source, target);
  }
  return Status::Ok();
}

Status PosixFileSystem::RemoveEmptyFolder(const std::string& path) {
  const std::string native = Resolve(path);
  std::string pinned;
  if (!Pin(native, &pinned)) return PinError(errno, "remove the folder", path);
  if (::rmdir(pinned.c_str()) != 0) {
    // POSIX lets rmdir() say "exists" of a folder that is not empty.
    return SystemError(errno == EEXIST ? ENOTEMPTY : errno, "remove the folder", path);
  }
  last_names_ = nullptr;
  names_.erase(native);
  ReleaseHeld(native);
  Noted(native, false);
  return Status::Ok();
}

Result<bool> PosixFileSystem::IsReadOnly(const std::string& path) {
  struct stat st;
  if (StatResolved(path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return SystemError(errno, "look at", path);
  }
  return IsReadOnlyFile(st);
}

Status PosixFileSystem::CheckCanChange(const std::string& folder) {
  bool exists = false;
  const std::string native = Resolve(folder, &exists);
  // As the kernel would judge a change: this user's effective ids, and a volume mounted read-only.
  if (exists && ::faccessat(AT_FDCWD, native.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return SystemError(errno, "change the folder", folder);
  }
  return Status::Ok();
}

Result<std::string> PosixFileSystem::FileId(const std::string& path) {
  struct stat st;
  if (StatResolved(path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::string();
    return SystemError(errno, "look at", path);
  }
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

Result<std::string> PosixFileSystem::Attributes(const std::string& path) {
  struct stat st;
  if (StatResolved(path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::string();
    return SystemError(errno, "look at", path);
  }
  if (S_ISDIR(st.st_mode)) return std::string();
  char text[64];
  std::snprintf(text, sizeof text, "%o:%u:%u", static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid),
                static_cast<unsigned>(st.st_gid));
  return std::string(text);
}

Status PosixFileSystem::RestoreAttributes(const std::string& path, const std::string& attributes) {
  unsigned mode = 0, uid = 0, gid = 0;
  char rest = 0;
  if (std::sscanf(attributes.c_str(), "%o:%u:%u%c", &mode, &uid, &gid, &rest) != 3 || mode > 07777) {
    return MakeError(ErrorKind::kInvalidInput, "give back the mode of", ToSlashes(path), "its kept mode cannot be read");
  }
  std::string pinned;
  if (!Pin(Resolve(path), &pinned)) return PinError(errno, "give back the mode of", path);
  // The file itself, never what a link at its name leads to.
  Fd file(::open(pinned.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0) return SystemError(errno, "give back the mode of", path);
  struct stat st;
  if (::fstat(file.get(), &st) != 0) return SystemError(errno, "give back the mode of", path);
  if (!S_ISREG(st.st_mode)) {
    return MakeError(ErrorKind::kInvalidInput, "give back the mode of", ToSlashes(path), "it is not an ordinary file");
  }
  // The owner first: giving a file away clears its set-id bits, which the mode then puts back.
  const bool give_owner = as_root_ && (st.st_uid != uid || st.st_gid != gid);
  const bool give_group = !as_root_ && st.st_gid != gid;
  if (give_owner || give_group) {
    const int rc = ::fchownat(file.get(), "", give_owner ? uid : static_cast<uid_t>(-1), gid, AT_EMPTY_PATH);
    if (rc != 0 && give_owner) return SystemError(errno, "give back the owner of", path);
  }
  if ((st.st_mode & 07777) != mode || give_owner || give_group) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    if (::chmod(self.c_str(), mode) != 0) return SystemError(errno, "give back the mode of", path);
  }
  return Status::Ok();
}

Status PosixFileSystem::Flush(const std::string& path) {
  Fd fd(::open(Resolve(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return SystemError(errno, "flush to disk", path);
  if (::syncfs(fd.get()) != 0) return SystemError(errno, "flush to disk", path);
  return Status::Ok();
}

Status PosixFileSystem::DeleteFolder(const std::string& path) {
  // Removed through descriptors from its parent down, never by path: a folder below it that
  // someone swaps for a link while it goes is removed as the link, never followed.
  const std::string native = WithoutTrailingSlashes(Resolve(path));
  const size_t cut = native.find_last_of('/');
  const std::string name = cut == std::string::npos ? native : native.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") {
    return MakeError(ErrorKind::kInvalidInput, "delete the folder", ToSlashes(path), "it names no folder of its own");
  }
  std::string_view relative;
  Fd opened;
  int parent = -1;
  if (Beneath(native, &relative)) {
    const size_t slash = relative.find_last_of('/');
    parent = FolderBeneath(slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash));
  } else {
    opened = Fd(::open(std::string(FolderPart(native)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    parent = opened.get();
  }
  if (parent < 0) return PinError(errno, "delete the folder", path);
  bool read_only = false;
  int err = TreeHoldsReadOnlyFile(parent, name, &read_only);
  if (err == ENOTDIR || err == ELOOP) {
    return MakeError(ErrorKind::kNotAFolder, "delete the folder", ToSlashes(path), "it is not a folder");
  }
  if (err != 0) return SystemError(err, "delete the folder", path);
  if (read_only) return MakeError(ErrorKind::kReadOnly, "delete the folder", ToSlashes(path), "it holds a read-only file");
  err = RemoveTree(parent, name);
  last_names_ = nullptr;
  names_.clear();  // the folder and everything below it
  if (err != 0) return SystemError(err, "delete the folder", path);
  ReleaseHeld(native);
  return Status::Ok();
}

}  // namespace mi
