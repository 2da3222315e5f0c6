// The words of a refusal: a package, a course or a module that the installer will not install
// into, or remove from, and why; and the last words of a removal.
#include "app/messages.h"

#include "course/course_folder.h"
#include "pages/module_pages.h"
#include "platform/text.h"

namespace mi::msg {

// --- Refusals of the run ---

Error ShellFolderRefused(const ShellPathRefusal& refusal) {
  // The fault completes the clause "which names it, ...", so it has to be a phrase with a verb and
  // no full stop. The bracket opened here is closed by either branch of the next line.
  std::string text = "The shell's folder cannot be found: the registry value \"path\" under HKEY_CURRENT_USER\\" +
                     std::string(kShellKey) + ", which names it, " + refusal.fault + " (it reads ";
  // A value that brings its own quotation marks is shown without another pair, so the person can
  // see which marks are really in the registry.
  text += refusal.quoted ? refusal.value + ", quotation marks and all)" : "\"" + refusal.value + "\")";
  text += ". Put the shell's folder there as it is, with nothing around it, ending in ";
  // The ending asked for follows the kind of separator recorded in the refusal, so that the advice
  // agrees with the way the path is written.
  text += refusal.slashes ? "a slash" : "a backslash";
  // The corrected path is offered only where there is one; without it the sentence goes straight
  // on to starting the installer again.
  if (!refusal.cleaned.empty()) text += ": " + refusal.cleaned;
  text += "; then start the installer again. Nothing was changed.";
  return MakeMessage(ErrorKind::kInvalidInput, text);
}

// Takes the pages already in words. Reached when the module's pages differ from the package's, so
// nothing is overwritten unless the person asks for it with the replace option.
Error HoldsModuleAlready(const std::string& course, const std::string& folder_shown, int module,
                         const std::string& pages) {
  return MakeMessage(ErrorKind::kAlreadyExists,
                     "The course \"" + course + "\" (" + folder_shown + ") holds module " + std::to_string(module) +
                         " already, as " + pages + ", and those pages differ from the package's. A module is installed once: to replace it with the package's, start the installer "
                         "with " + Option("replace") + ".");
}

// Refuses the folder rather than tidying it up, since the Temp folder may hold the only copy of
// some pages. The reason has no full stop at its end, as with the other reasons here, because
// later code may add a sentence to it.
Error TempFolderLeft(const std::string& folder_shown) {
  return MakeError(ErrorKind::kAlreadyExists, "use the course folder", folder_shown,
                   "it holds a Temp folder left by an installation that did not finish, which may hold the "
                   "only copy of some pages. It was left as it is: move its pages back into Content, or remove "
                   "it, and start the installation again");
}

namespace {

// The package refused for something it holds: a check says that it would be, an installation
// that nothing was installed.
Error PackageRefused(bool check, const std::string& why) {
  // Both openings end in a colon, so the reason passed in starts with a small letter and brings
  // its own full stop.
  return MakeMessage(ErrorKind::kInvalidInput,
                     std::string(check ? "The package would be refused: " : "Nothing was installed: ") + why);
}

}  // namespace

// A missing Content folder is told apart from a Content folder that lacks a page, which
// NoPageOfPackage tells.
Error NoPackageContent(const std::string& content_shown) {
  return MakeError(ErrorKind::kNotFound, "find the package's pages in", content_shown,
                   "there is no such folder; a package holds its pages in a folder named Content beside info.txt");
}

// For an entry inside the package; a link in place of the package's folder itself is told by
// PackageFolderIsALink.
Error SpecialInPackage(const std::string& path_shown, bool check) {
  return PackageRefused(check, "the package holds \"" + path_shown + "\", which is a link (or a pipe "
                        "or a device), not a file. A package holds only files and folders: the installer copies "
                        "nothing through a link. Put the file itself in the package, then start the installer again.");
}

Error PackageFolderIsALink(const std::string& path_shown, bool check) {
  return PackageRefused(check, "the package's folder \"" + ShownText(path_shown, false) + "\" is a link (or a "
                        "junction, a pipe or a device), not a folder. The installer reads nothing of a package "
                        "through a link: what it leads to is not the package's. Put the folder itself in its place, "
                        "then start the installer again.");
}

// The name goes through ShownText because it holds a control character, which would otherwise
// stand raw in the message; the bracket explains the form it is shown in.
Error ControlInPackageName(const std::string& path_shown, bool check) {
  return PackageRefused(check, "the package holds \"" + ShownText(path_shown, false) + "\", whose name holds a "
                        "control character (shown as \\x and its number), which no name in a course may hold. "
                        "Rename it, then start the installer again.");
}

// The flag sets the word in two places, what the entry should have been and what to put there, so
// the two cannot disagree.
Error LinkInCourse(const std::string& path_shown, bool folder) {
  return MakeError(ErrorKind::kInvalidInput, "work in", path_shown,
                   std::string("it is a link (or a junction, a pipe or a device), not ") +
                       (folder ? "a folder" : "a file") + ", and the installer changes and reads nothing of a course "
                       "through a link. Put the " + (folder ? "folder" : "file") + " itself in its place");
}

// The caller gives the consequence in so, which completes the sentence after the word "so" and
// therefore has no full stop. The first and last pages come as text ready to show.
Error PagesNotInARow(const std::string& operation, const std::string& folder_shown, const std::string& first,
                     const std::string& last, const char* so) {
  return MakeError(ErrorKind::kInvalidInput, operation, folder_shown,
                   "its pages are not numbered in a row (" + first + " to " + last + "), so " + so);
}

Error InTheWayOfRenumbering(Error error, const std::string& doubles, const std::string& gap, int last_page) {
  // Has to come before anything is added: InWords may build a new error from the finding, and
  // words added to the old reason would be lost with it.
  error = InWords(error);
  // The two causes are independent. Both may be added, doubles first, or neither, and then the
  // error is returned just as InWords told it.
  if (!doubles.empty()) {
    error.reason += ". In the course, " + doubles + ": only one of them moves with the other pages (a stray "
                    "copy of a page has to be removed)";
  }
  // The last page is used only with a gap: with last_page 12, the person is told that the
  // numbering breaks after page 12.
  if (!gap.empty()) {
    error.reason += ". The course's page numbering has a gap after page " + std::to_string(last_page) + ": " + gap +
                    ", so the pages after the gap would not move with the others";
  }
  return error;
}

// --- Removal ---

Error NoSuchCourseFolder(const std::string& course, const std::string& folder_shown) {
  // Carries the same words as NoSuchCourse, but as an error with a kind, for a caller that has to
  // fail rather than print a line; a change of wording belongs in both.
  return MakeMessage(ErrorKind::kNotFound,
                     "there is no course \"" + course + "\": its folder " + folder_shown + " does not exist.");
}

std::string NoSuchCourse(const std::string& course, const std::string& folder_shown) {
  return "There is no course \"" + course + "\": its folder " + folder_shown + " does not exist.";
}

// Points to the list option, as a wrong module number is easily put right once the modules held
// are seen.
Error NoPageOfModule(const std::string& course, int module) {
  return MakeMessage(ErrorKind::kNotFound, "the course \"" + course + "\" holds no page of module " +
                                               std::to_string(module) + ", so there is nothing to remove (" + Option("list") +
                                               " shows the modules it holds).");
}

// Keeps the cause's kind and changes only the opening, so a check and a real removal tell the same
// reason and fail in the same way.
Error RemovalRefused(const Error& why, bool check) {
  return MakeMessage(why.kind,
                     std::string(check ? "The module would not be removed: " : "Nothing was removed: ") + InWords(why).Message());
}

std::string CanBeRemoved() { return "The module can be removed.\n"; }

std::string Removed(const RecordReport& report) {
  // The removed pages start right after last_page: with last_page 8 and replaced_pages 3, the
  // three from page 9 are named. The clauses about moved pages and TotalMods appear only where
  // something changed.
  return "Removed module " + std::to_string(report.module_number) + " (" +
         PagesWord(report.last_page + 1, report.replaced_pages) + ") from the course \"" + report.course + "\"" +
         (report.moved > 0 ? "; the " + std::to_string(report.moved) + " pages after it moved down" : "") +
         (report.total_before && report.total_after != *report.total_before
              ? "; TotalMods is now \"" + report.total_after + "\""
              : "") +
         ". Its question and image files stay, as other modules may use them.";
}

}  // namespace mi::msg
