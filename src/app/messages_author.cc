// The sentences about mistakes of a package's own: its module list's name, its page numbering,
// its records' values and its folders of question and image files.
#include <string>
#include <vector>

#include "app/messages.h"
#include "platform/text.h"

namespace mi::msg {

namespace {

// Names, folders and values from the package are put into the sentences below through here, so
// that they share one form: ShownText's rendering between double quotes. Text added without it
// would skip that rendering.
std::string Quoted(const std::string& text) {
  std::string quoted(1, '"');
  quoted += ShownText(text, false);
  quoted += '"';
  return quoted;
}

// "a" and "b"; "a", "b" and "c".
std::string Listed(const std::vector<std::string>& items) {
  // An empty list gives empty text, which would leave a hole in the sentence, so the callers here
  // need at least one item.
  std::string text;
  // The test for the first item comes before the test for the last, so a lone item gets no " and "
  // before it. With three items the separators are nothing, ", " and " and "; with two, nothing
  // and " and ".
  for (size_t i = 0; i < items.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + Quoted(items[i]);
  }
  return text;
}

// An empty value would show as a bare pair of quotes, easily overlooked in a sentence, so it is
// put in words, and those stand unquoted so as not to read as the value itself.
std::string TotalShown(const std::string& total) { return total.empty() ? "an empty line" : Quoted(total); }

}  // namespace

// `name` has to end in a four-character extension, since that many characters are cut off without
// a look at them: "info.txt.txt", 12 characters, becomes "info.txt", 8.
std::string ModuleListMisnamed(const std::string& package_shown, const std::string& name, bool check) {
  // Explorer shows the name without its last extension, which is the one Windows added.
  const std::string shown_as = name.substr(0, name.size() - 4);
  // The std::string around the first choice is needed: both of its outcomes are plain literals,
  // and two literals cannot be joined with +. `check` changes only the opening and the closing
  // words.
  return std::string(check ? "Nothing was checked: " : "Nothing was installed: ") + "the package folder " +
         Quoted(package_shown) + " holds no module list named info.txt, but it holds " + Quoted(name) +
         ", which File Explorer shows as " + Quoted(shown_as) +
         ": Windows hides the extension .txt of a text file's name, so a text file renamed to info.txt in File "
         "Explorer keeps its .txt after that. Rename it to info.txt (File Explorer shows a file's whole name once "
         "View, Show, File name extensions is on), then " +
         (check ? "check the package again." : "start the installer again.");
}

// `names` must hold two or more files, in the order the search meets them: the front one is named
// as the file that would be installed, so a list sorted otherwise would name the wrong one.
Error DoubledPackagePage(const std::string& content_shown, int page, const std::vector<std::string>& names,
                         bool companions) {
  const std::string what = companions ? "text files" : "page files";
  // The count picks the wording here and again below: two names give "both" and "the other would
  // be left out", three give "all" and "the others would be left out".
  const std::string all = names.size() == 2 ? "both" : "all";
  return MakeError(ErrorKind::kInvalidInput, "install the package's pages from", content_shown,
                   "its " + what + " " + Listed(names) + " " + all + " carry page number " + std::to_string(page) +
                       ", and only the first, " + Quoted(names.front()) + ", would be installed: the other" +
                       (names.size() == 2 ? " would be left out" : "s would be left out") +
                       ". A package holds one page file (.rtf) and one text file (.txt) for each page number: "
                       "remove a stray copy, or give the page a number of its own (and the module list the "
                       "module's new number of pages), then start the installer again");
}

Error RecordRepeatsModule(const std::string& content_shown, int first_page, int module, int earlier_line) {
  // The pages 1 to 5 are a fixed illustration, not read from the package; only the module's number
  // in it is the real one.
  return MakeError(ErrorKind::kInvalidInput, "install the record's module from", content_shown,
                   "its first page, page " + std::to_string(first_page) + ", is a page of module " +
                       std::to_string(module) + ", which the record on line " + std::to_string(earlier_line) +
                       " installs into the same course. Each module of a package has page numbers of its own, in "
                       "a row after the module before it (module " + std::to_string(module) +
                       " on pages 1 to 5, say, and the next module from page 6 on, not again from page 1), and "
                       "each record gives its own module's first page: renumber the package's pages and correct "
                       "the records' first pages, then start the installer again");
}

std::string ProceedingModuleOne(int line) {
  return "line " + std::to_string(line) + " gives 1 as the module after which the new module goes, but module 1 "
         "is never searched: the module goes first, before module 1's pages, as it does for 0 (the search for the "
         "module it follows goes down to module 2 only)";
}

std::string TotalModsNotWhole(const std::string& total, int line) {
  return "line " + std::to_string(line) + " gives the course's module total, TotalMods, as " + TotalShown(total) +
         ", which is not a whole number: it is written for the course as it is, and the shell counts the course's "
         "modules by it. Give the number of modules the course has with this one, in digits (such as 6)";
}

std::string TotalModsLower(const std::string& total, const std::string& now, int line) {
  // The new total goes through TotalShown both times, so that an empty one reads the same in both
  // places.
  return "line " + std::to_string(line) + " gives the course's module total, TotalMods, as " + TotalShown(total) +
         ", lower than this user's TotalMods for the course now, " + Quoted(now) + ": installing the module writes " +
         TotalShown(total) + ", so the shell would count fewer modules than the course holds. Give the number of "
         "modules the course has with this one";
}

std::string SimilarCourse(const std::string& course, const std::string& similar) {
  return "there is no course " + Quoted(course) + ", but there is " + Quoted(similar) + ": did you mean " +
         Quoted(similar) + "? As it is, a new course " + Quoted(course) + " would be created; if " +
         Quoted(similar) + " is meant, give its name on the record's first line, as it is spelt";
}

std::string SubfoldersNotCopied(const std::vector<std::string>& folders_shown) {
  // Decides both the noun and the verb, "folder ... is" or "folders ... are", which have to agree
  // around the list.
  const bool one = folders_shown.size() == 1;
  return std::string(one ? "the package's folder " : "the package's folders ") + Listed(folders_shown) +
         (one ? " is" : " are") + " not copied: only the files directly in the package's Questions and Images "
         "folders go into the course, not the folders in them. Move the files the module needs up into Questions "
         "or Images";
}

}  // namespace mi::msg
