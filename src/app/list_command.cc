// Listing the courses (--list [COURSE]): each course's modules in page order, gaps and doubled
// numbers, and this user's TotalMods. Changes nothing; a stopped run not put back yet is said
// first, as its courses are half done.
#include "app/commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/json_of.h"
#include "app/messages.h"
#include "app/session.h"
#include "app/transaction/transaction.h"
#include "course/course_folder.h"
#include "course/layout.h"
#include "pages/module_pages.h"
#include "platform/batch_file_system.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {

// Gathers what is on disk and in the registry for each course and hands it to the session as text,
// and also as an entry of the JSON document where the session keeps one. The shell folder comes
// first, since every later step is looked up from it or needs it to exist; then the pending
// transaction, the names to list, and one pass over them. The first error ends the run through
// session.Fail, so courses reported before it stay reported and those after it are not reached.
ExitStatus RunList(Session& session) {
  const Environment& env = session.env();
  const std::string& shell_folder = session.shell_folder();
  if (shell_folder.empty()) {
    session.Report(std::string(msg::kNoShell) + "\n");
    return kExitNoShell;
  }
  std::optional<PutBack> stopped;
  // Only a successful answer that holds a PutBack fills `stopped`; on an error it stays empty and
  // the listing goes on.
  if (auto pending = session.NewTransaction()->Pending(shell_folder); pending.ok() && pending.value()) {
    stopped = pending.value();
    session.Report(msg::ListWhileStopped(env.fs, *stopped) + "\n");
  }
  std::vector<std::string> courses;
  if (!env.list_course.empty()) {
    // The name is taken as given here; the folder check in the loop turns away one that does not
    // exist.
    courses.push_back(env.list_course);
  } else {
    auto names = CourseNamesIn(env.fs, shell_folder);
    if (!names.ok()) return session.Fail(names.error());
    courses = std::move(names.value());
    std::sort(courses.begin(), courses.end(), [](const std::string& a, const std::string& b) { return ListsBefore(a, b); });
  }
  for (const auto& course : courses) {
    auto folder = session.CourseFolder(env.registry, course);
    if (!folder.ok()) return session.Fail(folder.error());
    auto there = FolderExists(env.fs, folder.value());
    if (!there.ok()) return session.Fail(there.error());
    if (!there.value()) return session.Fail(msg::NoSuchCourse(course, env.fs.DisplayPath(folder.value())));
    FileByFile files(env.fs);
    auto bodies = ListPageBodies(files, ContentFolder(folder.value()));
    if (!bodies.ok()) return session.Fail(bodies.error());
    auto total = ReadTotalMods(env.registry, course);
    if (!total.ok()) return session.Fail(total.error());
    session.Report(msg::CourseListed(course, env.fs.DisplayPath(folder.value()), total.value()));
    session.Report(bodies.value().empty() ? msg::NoPages() : DescribeModules(bodies.value()));
    if (JsonDocument* json = session.json()) {
      // The stopped run's courses are compared with the last part of the folder's path, ignoring
      // case, not with the name as it was asked for.
      const std::string name = SplitLast(folder.value()).name;
      const bool in_stopped_run =
          stopped && std::any_of(stopped->courses.begin(), stopped->courses.end(),
                                 [&](const std::string& changed) { return EqualsNoCase(changed, name); });
      json->courses.push_back(
          JsonOfCourse(course, env.fs.DisplayPath(folder.value()), total.value(), in_stopped_run, bodies.value()));
    }
  }
  // Reached with no courses only when none was named, since a named one makes the list non-empty;
  // an empty shell folder is still a success.
  if (courses.empty()) session.Report(msg::NoCourses(env.fs.DisplayPath(shell_folder)));
  return kExitOk;
}

}  // namespace mi
