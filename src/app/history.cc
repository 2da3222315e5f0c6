/*
 * Builds an appender for history.log that touches the file system only when it is called.
 */
#include "app/history.h"

#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace mi {

std::function<Status(const std::string& line)> HistoryIn(FileSystem& fs, const std::string& state_folder,
                                                         const std::string& line_end) {
  // `fs` is held by reference, so it must outlive the returned function; both strings are copied.
  return [&fs, state_folder, line_end](const std::string& line) -> Status {
    MI_RETURN_IF_ERROR(CreateMissingFolders(fs, state_folder));
    return fs.AppendFile(JoinPath(state_folder, "history.log"), line + line_end);
  };
}

}  // namespace mi
