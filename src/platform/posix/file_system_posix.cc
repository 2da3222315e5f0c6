// The operations of the POSIX file system, each on paths resolved as Windows names are
// (windows_names_posix.h) and reached beneath the folders they are confined to
// (confine_posix.h).
#include "platform/posix/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/atomic_write_posix.h"
#include "platform/posix/identity_posix.h"
#include "platform/posix/io_posix.h"
#include "platform/posix/native_path.h"
#include "platform/posix/remove_tree.h"

namespace mi {

std::string PosixFileSystem::ResolvedPath(const std::string& path) {
  bool exists = false;
  std::string native = Resolve(path, &exists);
  return exists ? native : path;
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
    const int opened = confine_.OpenBeneathReads(relative, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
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
  if (status.ok()) names_.Noted(target, true);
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
  if (!exists) names_.Noted(target, true);
  return Status::Ok();
}

Status PosixFileSystem::CopyOneFile(const std::string& source, const std::string& destination) {
  if (ahead_ != nullptr && TakeCopyAhead(source, destination)) return Status::Ok();
  // Run as root, a package's file is read with the rights of the owner of the course it goes
  // to, so that it reaches nobody who could not read it; a copy the run kept in its own journal
  // folder is read with the run's own, and put back with the owner's.
  bool exists = false;
  const std::string target = Resolve(destination, &exists);
  const bool source_ours = identity_.as_root() && HeldFolder(FolderPart(ToSlashes(source))) != nullptr;
  CourseScope acting = source_ours ? CourseScope() : ActForCourse(target);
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
                              &unnamed_files_, [&](int fd) { return CopyContent(in.get(), st, fd); });
  if (status.ok()) names_.Noted(target, true);
  return status;
}

Status PosixFileSystem::CreateFolder(const std::string& path) {
  const std::string native = WithoutTrailingSlashes(Resolve(path));
  std::string pinned;
  if (!Pin(native, &pinned)) return PinError(errno, "create the folder", path);
  const CourseScope acting = ActForCourse(native);
  if (::mkdir(pinned.c_str(), 0777) != 0) return SystemError(errno, "create the folder", path);
  names_.Noted(native, true);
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
  names_.Noted(native, false);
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
  const bool looked_up = names_.KnownSpelling(&target, &free_name, &name_hash);
  // A renumbering renames thousands of files within the folder at hand: they are named from the
  // open folder, so that the system does not walk its path twice for each of them, and its kept
  // names take the new name in place.
  const std::string_view dir = FolderPart(source);
  WindowsNames::Names* names =
      FolderPart(target) == dir && HeldFolder(dir) == nullptr ? names_.AtHand(dir) : nullptr;
  const int folder_fd = names != nullptr ? OpenFolder(*names, dir) : AT_FDCWD;
  const std::string_view source_name = NamePart(source), target_name = NamePart(target);
  // Elsewhere, each path through its folder beneath the folder of the courses.
  std::string& pinned_source = pinned_source_;
  std::string& pinned_target = pinned_target_;
  auto pin_both = [&] {
    if (!Pin(source, &pinned_source)) return false;
    // The source's folder may be held for the target's: the target's is held apart.
    std::string_view relative;
    if (!confine_.Beneath(target, &relative) || !confine_.proc() || HeldFolder(FolderPart(target)) != nullptr) {
      return Pin(target, &pinned_target);
    }
    const size_t cut = relative.find_last_of('/');
    if (cut == std::string_view::npos) return Pin(target, &pinned_target);
    target_folder_ = Fd(OpenBeneath(confine_.root_fd(), std::string(relative.substr(0, cut))));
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
    names_.NotedRename(source, target);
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
  names_.Forget(native);
  ReleaseHeld(native);
  names_.Noted(native, false);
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
  if (confine_.Beneath(native, &relative)) {
    const size_t slash = relative.find_last_of('/');
    parent = confine_.FolderBeneath(slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash));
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
  names_.ForgetAll();  // the folder and everything below it
  if (err != 0) return SystemError(err, "delete the folder", path);
  ReleaseHeld(native);
  return Status::Ok();
}

}  // namespace mi
