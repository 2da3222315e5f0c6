/*
 * Puts a whole file at a name in one of two ways: an unnamed file linked in where nothing stands
 * there, or a partial copy renamed over the name.
 */
#include "platform/posix/atomic_write_posix.h"

#include "platform/file_system.h"
#include "platform/posix/io_posix.h"
#include "platform/posix/native_path.h"

namespace mi {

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
    // With kNone the unnamed way has run to its end, so its error is final. Any other value goes
    // on to the named way below, which is why fill must be able to write its content again.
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

}  // namespace mi
