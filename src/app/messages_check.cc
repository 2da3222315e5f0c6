// The words of the reports that change nothing: the status of a package's records, the check's
// report and the listing of the courses.
#include "app/messages.h"

#include "pages/module_pages.h"

namespace mi::msg {

namespace {

// Puts plain quotation marks around the text and escapes nothing inside it.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Tells an absent value from an empty one: no value reads as not set, without quotation marks,
// while an empty string reads as a pair of quotation marks with nothing between them.
std::string TotalModsShown(const std::optional<std::string>& total) {
  return total ? Quoted(*total) : std::string("not set");
}

}  // namespace

// --- The status ---

Error NoPageOfPackage(int page, const std::string& content_shown) {
  // The page number stands in the reason and the folder in the object, so a missing page 12 reads
  // as "the package holds no page 12" told of that folder.
  return MakeError(ErrorKind::kNotFound, "find the record's first page in", content_shown,
                   "the package holds no page " + std::to_string(page));
}

// Builds one line: a prefix naming the record, then the words for its kind, then the line break
// that is added once at the end for all kinds.
std::string DescribeRecordState(const RecordState& state) {
  std::string text = "Line " + std::to_string(state.line) + ", course \"" + state.course + "\", module " +
                     std::to_string(state.module) + ": ";
  const std::string pages = PagesWord(state.first_page, state.pages);
  // There is no default case, so a kind added to RecordState without a case here would be told as
  // the bare prefix, ending in a colon.
  switch (state.kind) {
    case RecordState::kNotInstalled:
      text += "not installed (the course holds no page of module " + std::to_string(state.module) + ")";
      break;
    case RecordState::kInstalled:
      text += "installed (course " + pages + ", TotalMods " + TotalModsShown(state.total_now) + ")";
      break;
    // The pages match the package's and only this user's TotalMods is behind, so both the value
    // now and the value wanted are shown; starting the installer is enough, without the replace
    // option.
    case RecordState::kNotRegistered:
      text += "in the course, as the package has it (course " + pages + "), but not registered for this user "
              "(TotalMods " + TotalModsShown(state.total_now) + ", the package's \"" + state.total_wanted +
              "\"): starting the installer registers it";
      break;
    case RecordState::kDiffers:
      text += "in the course, but different from the package's (course " + pages + "); " + Option("replace") +
              " puts the package's in its place";
      break;
  }
  return text + "\n";
}

// Stands in for DescribeRecordState when the state could not be found out. InWords comes before
// Message so that a finding carried by the error is told with its advice.
std::string RecordStateUnknown(int line, const std::string& course, const Error& why) {
  return "Line " + std::to_string(line) + ", course \"" + course + "\": cannot be told (" + InWords(why).Message() +
         ")\n";
}

// Needs installed to be no greater than records: both are unsigned, so the subtraction below would
// wrap round to a huge number otherwise.
std::string StatusVerdict(size_t installed, size_t records) {
  if (installed == records) {
    return records == 0 ? "The module list lists no modules.\n" : "The package is installed for this user.\n";
  }
  // The verb goes by the total, not by the number missing: 2 installed of 3 gives "1 of 3 records
  // are", and 0 of 1 gives "1 of 1 record is".
  return std::to_string(records - installed) + " of " + std::to_string(records) + (records == 1 ? " record is" : " records are") +
         " not installed for this user.\n";
}

// --- The check's report and the listing ---

std::string DescribeRecord(const RecordReport& report) {
  // A removal may be asked for by course and module alone, so its heading names no line of a
  // module list.
  std::string text = report.removal ? "Course \"" + report.course + "\":\n"
                                    : "Line " + std::to_string(report.first_line) + ", course \"" + report.course + "\":\n";
  text += "  course folder: " + report.course_folder + "\n";
  for (const auto& note : report.notes) text += "  note: " + note + "\n";
  // This outcome and the next return early: no page moves and no file is copied for them, so the
  // lines below about places, moves and files would have nothing to tell.
  if (report.outcome == Outcome::kAlreadyInstalled) {
    text += "  module " + std::to_string(report.module_number) + " is installed already, as the package has it (course " +
            PagesWord(report.last_page + 1, report.new_pages) + ", TotalMods \"" + report.total_after +
            "\"): the record is skipped\n";
    return text;
  }
  // The module starts right after last_page: with last_page 12 and new_pages 3, the course pages
  // told are the three that start at 13.
  if (report.outcome == Outcome::kRegistered) {
    text += "  module " + std::to_string(report.module_number) + " is in the course already, as the package has it (course " +
            PagesWord(report.last_page + 1, report.new_pages) + "): it would be registered for this user, TotalMods " +
            TotalModsShown(report.total_before) + " now, \"" + report.total_after + "\" after; no course file changes\n";
    return text;
  }
  // In a removal, replaced_pages counts the pages taken out, the same field that counts the pages
  // overwritten in a replacement.
  if (report.removal) {
    text += "  module " + std::to_string(report.module_number) + " is in the course as " +
            PagesWord(report.last_page + 1, report.replaced_pages) + ", which would be removed\n";
  } else if (report.replaced_pages > 0) {
    text += "  module " + std::to_string(report.module_number) + " is in the course as " +
            PagesWord(report.last_page + 1, report.replaced_pages) + ", which the package's pages replace\n";
  } else {
    // Both numbers have to be 0 for the module to go first. With only after_module at 0, the new
    // pages follow module 0, which is a module number like the others.
    text += report.after_module == 0 && report.last_page == 0
                ? "  the new module goes first, before every page of the course\n"
                : "  the new module goes after module " + std::to_string(report.after_module) +
                      ", whose last page is page " + std::to_string(report.last_page) + "\n";
  }
  // The new place is the old first page shifted by moved_by, with the count unchanged: 5 pages
  // from page 13 with moved_by 3 start at 16 and end at 20. A negative moved_by gives a lower
  // place.
  text += report.moved == 0 ? "  no course page moves\n"
                            : "  course " + PagesWord(report.moved_from, report.moved) +
                                  (report.moved == 1 ? " moves to " : " move to ") +
                                  PageSpan(report.moved_from + report.moved_by, report.moved) + "\n";
  if (!report.removal) {
    text += "  package " + PagesWord(report.first_page, report.new_pages) + " of module " +
            std::to_string(report.module_number) + " become course " + PagesWord(report.last_page + 1, report.new_pages) +
            "\n";
  }
  // The plus signs bind tighter than the conditional, so the number to copy belongs to the second
  // branch only. Neither branch ends the line, as the count of replaced files may still follow.
  text += report.removal ? "  question and image files stay" : "  question and image files: " +
                                                                  std::to_string(report.supporting.copied) + " to copy";
  if (!report.removal && report.supporting.copied > 0) {
    text += ", " + std::to_string(report.supporting.replacing) + " of them replacing a file already in the course";
  }
  // The line break that ends the files line comes first here, whichever of the branches above ran.
  text += "\n  TotalMods: " + (report.total_before ? "\"" + *report.total_before + "\"" : std::string("none")) +
          " now, \"" + report.total_after + "\" after\n";
  return text;
}
std::string NothingToCheck() { return "The module list lists no modules: there is nothing to install.\n"; }

std::string CanBeInstalled() { return "The package can be installed.\n"; }

std::string InstalledAlready() { return "The package is installed already: nothing would change.\n"; }

// The same heading as DescribeRecord gives an installation, for a record told without its course;
// PackagePagesAlone gives the indented line that fits under it.
std::string RecordOfPackageAlone(int line, const std::string& course) {
  return "Line " + std::to_string(line) + ", course \"" + course + "\":\n";
}

std::string PackagePagesAlone(int first_page, int pages, int module) {
  return "  package " + PagesWord(first_page, pages) + " of module " + std::to_string(module) +
         ", each with its text file\n";
}

std::string NoCourseChecked() { return "No course could be checked: the shell is not installed.\n"; }

// The reason is the last thing said and no line break is added, unlike in the reports around it.
std::string WrongRecord(int line, const std::string& course, const Error& why) {
  return "The package cannot be installed: the record on line " + std::to_string(line) +
         " of the module list (course \"" + course + "\") is wrong. " + InWords(why).Message();
}

// Opens with the same sentence as NoCourseChecked, then gives kNoShell's explanation and the
// verdict on the package, the one thing that could be looked at.
std::string PackageSound() {
  return "No course could be checked: the shell is not installed. " + std::string(kNoShell) + "\n" +
         "The package itself is sound.\n";
}

// Ends in a colon and a line break because the course's pages, or the line of NoPages, are listed
// beneath it.
std::string CourseListed(const std::string& course, const std::string& folder_shown,
                         const std::optional<std::string>& total) {
  return "Course \"" + course + "\" (" + folder_shown + "), TotalMods " + TotalModsShown(total) + ":\n";
}

std::string NoPages() { return "  no pages\n"; }

std::string NoCourses(const std::string& folder_shown) { return "There are no courses in " + folder_shown + ".\n"; }

}  // namespace mi::msg
