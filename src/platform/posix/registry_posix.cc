#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/io_posix.h"
#include "platform/posix/registry_posix.h"
#include "platform/reg_file.h"
#include "platform/text.h"

namespace mi {
namespace {

constexpr char kWhat[] = "update the registry file";

std::string Folder(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? "." : path.substr(0, cut);
}

// The file's text as UTF-8; empty when there is no file, which is an empty registry. The
// registry editor exports UTF-16 with a mark: `encoding`, when given, says how it was written
// ("utf-16", "utf-8 with a mark" or "").
Result<std::string> ReadText(const std::string& path, std::string* encoding = nullptr) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::string();
    return PosixError(errno, "read the registry file", path);
  }
  std::string data;
  if (const int err = ReadAll(fd.get(), &data); err != 0) return PosixError(err, "read the registry file", path);
  bool unicode = false;
  std::string text = DecodeMarkedText(data, &unicode);
  if (encoding) *encoding = !unicode ? "" : data.substr(0, 3) == "\xEF\xBB\xBF" ? "utf-8 with a mark" : "utf-16";
  return text;
}

}  // namespace

std::string FileRegistry::DefaultPath() { return XdgFolder("XDG_CONFIG_HOME", ".config") + "/velquin/registry.reg"; }

Result<std::optional<RegistryValue>> FileRegistry::Read(const std::string& key, const std::string& name) {
  MI_ASSIGN_OR_RETURN(std::string text, ReadText(path_));
  return RegFile::Parse(text).Get(key, name);
}

Result<std::string> FileRegistry::Capture(const std::string& key, const std::string& name) {
  MI_ASSIGN_OR_RETURN(std::string text, ReadText(path_));
  return RegFile::Parse(text).Capture(key, name);
}

Status FileRegistry::WriteString(const std::string& key, const std::string& name, const std::string& text) {
  return Update([&](RegFile& file) { file.SetString(key, name, text); });
}

Status FileRegistry::Restore(const std::string& key, const std::string& name, const std::string& capture) {
  return Update([&](RegFile& file) { file.Restore(key, name, capture); });
}

template <typename Change>
Status FileRegistry::Update(Change change) {
  {
    // A change that changes nothing (putting back a value that was never written) needs
    // neither the lock nor a new file.
    MI_ASSIGN_OR_RETURN(std::string current, ReadText(path_));
    RegFile file = RegFile::Parse(current);
    change(file);
    if (file.Text() == current) return Status::Ok();
  }
  // The file is written where a symbolic link to it points, and keeps its mode and owner: a
  // run as root does not take a user's registry away from the user.
  const Replaced replaced = WhatIsReplaced(path_, 0600);
  if (int err = MakeUserFolders(Folder(replaced.target)); err != 0) return PosixError(err, kWhat, path_);
  // Writers take turns through a lock file beside the registry file, which everyone who may
  // write the file may lock; the file itself is replaced by a rename, so readers always see a
  // whole file.
  const std::string lock_path = replaced.target + ".lock";
  bool created = false;
  const Fd lock(OpenOrdinaryFile(lock_path, O_RDONLY, replaced.mode | 0444, &created));
  if (lock.get() < 0) return PosixError(errno, "lock the registry file", path_ + " (" + lock_path + ")");
  if (created) KeepOwner(lock.get(), replaced);  // only a lock file made now is handed over
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return PosixError(errno, "lock the registry file", path_ + " (" + lock_path + ")");
  }
  std::string encoding;
  MI_ASSIGN_OR_RETURN(std::string current, ReadText(path_, &encoding));
  RegFile file = RegFile::Parse(current);
  change(file);
  const std::string text = file.Text();
  if (text == current) return Status::Ok();
  // Written back in the encoding it was read in.
  const std::string data = encoding == "utf-16"              ? "\xFF\xFE" + Utf8ToUtf16Le(text)
                           : encoding == "utf-8 with a mark" ? "\xEF\xBB\xBF" + text
                                                             : text;

  const int err = WriteThenRename(replaced.target + ".new", replaced.target, replaced.mode, true, [&](int fd) {
    KeepOwner(fd, replaced);
    return WriteAll(fd, data.data(), data.size()) ? 0 : errno;
  });
  if (err != 0) return PosixError(err, kWhat, path_);
  return Status::Ok();
}

}  // namespace mi
