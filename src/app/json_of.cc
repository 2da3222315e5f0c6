/*
 * Turns what the commands found into the plain structures of the JSON document, from its arguments
 * alone. Worked-out reports and status states both go through Named and PagesFrom, so their shared
 * fields and page arithmetic agree; a refusal carries no folder, module or pages. JsonOfCourse
 * walks the page bodies once, front to back, and relies on their page order.
 */
#include "app/json_of.h"

#include <algorithm>

namespace mi {

namespace {

// A record of the module list as it names its module: its first line, course and module.
JsonRecord Named(int line, const std::string& course, const std::string& course_folder, int module) {
  JsonRecord record;
  record.line = line;
  record.course = course;
  record.course_folder = course_folder;
  record.module = module;
  return record;
}

// The course pages of a module `count` pages long from `first`; none where `count` is 0.
std::optional<JsonRange> PagesFrom(int first, int count) {
  if (count <= 0) return std::nullopt;
  // Both ends are inclusive: 3 pages from 12 give 12 to 14.
  return JsonRange{first, first + count - 1};
}

JsonRecord::State StateOf(RecordState::Kind kind) {
  switch (kind) {
    case RecordState::kInstalled: return JsonRecord::State::kInstalled;
    case RecordState::kNotRegistered: return JsonRecord::State::kNotRegistered;
    case RecordState::kDiffers: return JsonRecord::State::kDiffers;
    case RecordState::kNotInstalled: return JsonRecord::State::kNotInstalled;
  }
  return JsonRecord::State::kNotInstalled;
}

}  // namespace

JsonRecord JsonOfReport(const RecordReport& report) {
  JsonRecord record = Named(report.first_line, report.course, report.course_folder, report.module_number);
  switch (report.outcome) {
    case Outcome::kAlreadyInstalled:
      record.state = JsonRecord::State::kInstalled;
      break;
    case Outcome::kRegistered:
      record.state = JsonRecord::State::kNotRegistered;
      break;
    default:
      // Replaced pages mean that the course already held pages of this module, so it differs
      // rather than being absent.
      record.state = report.replaced_pages > 0 ? JsonRecord::State::kDiffers : JsonRecord::State::kNotInstalled;
  }
  // The module starts one page after `last_page`: 12 with 3 new pages gives 13 to 15.
  record.pages = PagesFrom(report.last_page + 1, report.new_pages);
  record.total_mods.now = report.total_before;
  // An empty total leaves `after` unset instead of giving an empty string.
  if (!report.total_after.empty()) record.total_mods.after = report.total_after;
  return record;
}

JsonRecord JsonOfState(const RecordState& state, const std::optional<std::string>& total_after) {
  JsonRecord record = Named(state.line, state.course, state.course_folder, state.module);
  record.state = StateOf(state.kind);
  record.pages = PagesFrom(state.first_page, state.pages);
  record.total_mods.now = state.total_now;
  record.total_mods.after = total_after;
  return record;
}

JsonRecord JsonOfRefusal(int line, const std::string& course, const std::string& reason) {
  JsonRecord record;
  record.line = line;
  record.course = course;
  record.state = JsonRecord::State::kRefused;
  record.reason = reason;
  return record;
}

JsonCourse JsonOfCourse(const std::string& name, const std::string& folder_shown,
                        const std::optional<std::string>& total_mods, bool stopped_run,
                        const std::vector<PageBody>& bodies) {
  JsonCourse course;
  course.name = name;
  course.folder = folder_shown;
  course.total_mods = total_mods;
  course.stopped_run = stopped_run;
  // As the listing's text reads them: numbering starts at page 1 (or 0, where a course has a
  // page 0); a module is a run of its pages, each number once, in a row.
  int expected = bodies.empty() ? 1 : std::min(1, bodies.front().page);
  size_t i = 0;
  while (i < bodies.size()) {
    const PageBody& start = bodies[i];
    // Pages 1, 2, 5 reach the 5 with `expected` at 3, which gives the gap 3 to 4.
    if (start.page > expected) course.gaps.push_back(JsonRange{expected, start.page - 1});
    size_t end = i + 1;
    // The run ends at a change of module, a jump in the numbers or a repeated number, so a repeat
    // can only be of the run's last page.
    while (end < bodies.size() && bodies[end].module == start.module && bodies[end].page == bodies[end - 1].page + 1) {
      ++end;
    }
    const int count = static_cast<int>(end - i);
    course.modules.push_back(JsonModule{start.module, start.page, start.page + count - 1, count});
    const int last = bodies[end - 1].page;
    bool doubled = false;
    // Steps over the repeats, so that they start no module of their own; however many there are,
    // the number is noted once. For one module's pages 5, 5, 6 this gives the runs 5 to 5 and 6 to
    // 6, with 5 doubled.
    while (end < bodies.size() && bodies[end].page == last) {
      doubled = true;
      ++end;
    }
    if (doubled) course.doubled.push_back(last);
    expected = last + 1;
    i = end;
  }
  return course;
}

}  // namespace mi
