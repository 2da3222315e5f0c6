/*
 * Adds lines to the user's installation history, each with the time in front, and passes warnings
 * on to whoever set `env_.warn`; a history line that cannot be written ends as a warning and fails
 * nothing.
 */
#include "app/history.h"

#include "app/form1.h"
#include "app/messages.h"
#include "platform/file_ops.h"
#include "platform/names.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace mi {

std::function<Status(const std::string& line)> HistoryIn(FileSystem& fs, const std::string& state_folder,
                                                         const std::string& line_end) {
  // `fs` is held by reference and must outlive the returned function; the strings are copied.
  return [&fs, state_folder, line_end](const std::string& line) -> Status {
    MI_RETURN_IF_ERROR(CreateMissingFolders(fs, state_folder));
    return fs.AppendFile(JoinPath(state_folder, "history.log"), line + line_end);
  };
}

void Form1::Warn(const std::string& text) {
  if (env_.warn) env_.warn(text);
}

void Form1::AppendHistory(const std::string& line) {
  if (!env_.append_history) return;
  Status appended = env_.append_history(NowIso8601() + "\t" + line);
  if (!appended.ok() && env_.warn) {
    env_.warn(msg::HistoryNotWritten(appended.error()));
  }
}

}  // namespace mi
