#include "pages/renumber.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "course/layout.h"
#include "pages/page_names.h"
#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {
namespace {

std::string Pages(int count) { return std::to_string(count) + (count == 1 ? " page" : " pages"); }

// The page files of a folder from one look at it: for each page number, the name that a
// search for "PPPP*.rtf" or "PPPP*.txt" would find, the first matching ordinary, visible file
// in listing order. A page's files change only when that page is handled, so one listing
// serves every page of a run.
class PageFiles {
 public:
  static Result<PageFiles> List(BatchFileSystem& fs, const std::string& folder) {
    PageFiles files;
    // Room for exactly the names kept, counted first: a large course's tens of thousands of
    // names would otherwise be held with as much room again while the course is renumbered.
    size_t count = 0;
    Status counted = fs.VisitEntries(folder, [&](const EntryView& entry) {
      if (entry.kind == EntryKind::kFile && !entry.hidden && ParsePageName(entry.name).IsPageFile()) ++count;
    });
    if (!counted.ok() && counted.error().kind != ErrorKind::kNotFound) return counted.error();
    files.names_.reserve(std::min<size_t>(count, 2 * (kHighestPage + 1)));
    Status visited = fs.VisitEntries(folder, [&](const EntryView& entry) {
      if (entry.kind != EntryKind::kFile || entry.hidden) return;
      // "PPPP*.rtf" matches a name that starts with PPPP and ends with ".rtf" after them; of
      // those, the first in listing order is found.
      const PageName parsed = ParsePageName(entry.name);
      if (!parsed.IsPageFile()) return;
      const int kind = parsed.body ? 0 : 1;
      int32_t& slot = files.first_[kind][*parsed.page];
      if (slot < 0) {
        slot = static_cast<int32_t>(files.names_.size());
        files.names_.emplace_back(entry.name);
      } else if (ListsBefore(entry.name, files.names_[slot])) {
        files.names_[slot] = entry.name;
      }
    });
    if (!visited.ok() && visited.error().kind != ErrorKind::kNotFound) return visited.error();
    return files;
  }

  // The body (".rtf") or companion (".txt") of page `page`; empty when there is none.
  const std::string& Find(int page, const char* extension) const {
    static const std::string kNone;
    if (page < 0 || page > kHighestPage) return kNone;
    const int32_t slot = first_[std::string_view(extension) == kExtensions[0] ? 0 : 1][page];
    return slot < 0 ? kNone : names_[slot];
  }

 private:
  static constexpr const char* kExtensions[2] = {".rtf", ".txt"};
  PageFiles() {
    for (auto& by_page : first_) by_page.assign(kHighestPage + 1, -1);
  }
  std::vector<std::string> names_;  // the names found
  std::vector<int32_t> first_[2];   // by page number: index into names_, or -1
};

using Renames = std::vector<std::pair<std::string, std::string>>;

// Whose pages a folder holds, as a message names them: the course's own (which the person has
// to mend in the course) or the package's (which its author has to mend).
enum class Whose { kCourse, kPackage };

// The name of page `read`'s body or companion in `folder` and the name it takes as page
// `write`, added to `renames` and shown as it is worked out (in `detail`, a buffer kept for the
// tens of thousands of these).
// Why the package holds fewer pages of the module in a row than the module list gives, by its
// cause: a page that has only its companion text file; the module's pages numbered from below
// the first page the module list gives (from 0, say, rather than 1); or a page missing.
Error TooFewPages(const PageFiles& pages, const std::string& shown, const std::string& module, int first, int count,
                  int copied) {
  const int missing = first + copied;
  const std::string& lone = pages.Find(missing, ".txt");
  if (!lone.empty()) {
    return MakeError(ErrorKind::kInvalidInput, "copy the module's pages from", shown,
                     "page " + std::to_string(missing) + " has its companion text file " + lone + " but no page file " +
                         Get4DigitNum(missing) + module + "*.rtf beside it");
  }
  int lowest = first;
  auto of_module = [&](int page) {
    const std::string& name = pages.Find(page, ".rtf");
    return name.size() >= 8 && name.compare(4, 4, module) == 0;
  };
  while (lowest > 0 && !module.empty() && of_module(lowest - 1)) --lowest;
  if (lowest < first) {
    return MakeError(ErrorKind::kInvalidInput, "copy the module's pages from", shown,
                     "the pages of module " + std::to_string(std::stoi(module)) + " start at page " + std::to_string(lowest) + " (" +
                         pages.Find(lowest, ".rtf") + "), but the module list gives page " + std::to_string(first) +
                         " as its first: number the pages from " + std::to_string(first) +
                         ", or give the module's first page number in the module list");
  }
  return MakeError(ErrorKind::kInvalidInput, "copy the module's pages from", shown,
                   "it holds " + Pages(copied) + " in a row from page " + std::to_string(first) +
                       " on, but the module list gives " + std::to_string(count) + ": there is no page " +
                       std::to_string(missing) + " (" + Get4DigitNum(missing) + "*.rtf)");
}

Status AddPageMove(BatchFileSystem& fs, UserInterface& ui, const PageFiles& pages, const std::string& folder, int read,
                  int write, const char* extension, std::string* detail, Renames* renames, Whose whose) {
  const std::string& name = pages.Find(read, extension);
  if (name.empty()) {
    const bool companion = std::string(extension) == ".txt";
    const std::string owner = whose == Whose::kCourse ? "the course's " : "the package's ";
    const std::string& body = pages.Find(read, ".rtf");
    if (companion && !body.empty()) {
      return MakeError(ErrorKind::kNotFound, "find the companion text file of " + owner + "page " + std::to_string(read) + " in",
                       fs.DisplayPath(folder),
                       body + " has no file beside it whose name starts with " + Get4DigitNum(read) + " and ends with .txt, " +
                           (whose == Whose::kCourse
                                ? "which the shell needs for every page of a course: put it back (from a backup of the course) and start the installer again"
                                : "which a package holds for every page beside its .rtf file"));
    }
    return MakeError(ErrorKind::kNotFound, "find " + owner + "page " + std::to_string(read) + " in", fs.DisplayPath(folder),
                     std::string("every page needs a file whose name starts with ") + Get4DigitNum(read) +
                         " and ends with " + extension);
  }
  if (write < 0 || write > kHighestPage || name.size() < 4) {
    // The path is spelt out only for the message of a number that does not fit.
    MI_ASSIGN_OR_RETURN(std::string renamed, NewPageName(write, name, fs.DisplayPath(JoinPath(folder, name))));
    renames->emplace_back(name, std::move(renamed));
  } else {
    // The old name with the new number for its first four characters, as NewPageName spells it,
    // written where it is kept: a renumbering names tens of thousands.
    renames->emplace_back(name, name);
    WriteFourDigits(write, renames->back().second.data());
  }
  if (ui.ShowsNextDetail()) {
    detail->assign(name).append(" To ").append(renames->back().second);
    ui.SetDetail(*detail);
  }
  ui.Repaint();
  return Status::Ok();
}

// Moves the course's run of consecutive pages after page `after` by `shift` page numbers, up
// for a positive `shift`, down for a negative one. How many pages moved.
Result<int> MoveRunAfter(BatchFileSystem& fs, UserInterface& ui, const std::string& destination_folder, int shift,
                         int after) {
  ui.SetHeading("Renumbering current files");
  const std::string content = ContentFolder(destination_folder);
  const std::string temp = TempFolder(destination_folder) + "\\";
  int write = after + 1 + shift;
  int read = after + 1;
  int moved = 0;
  if (read > kHighestPage) return moved;
  Renames moves;
  std::string detail;
  {
    // What a large course's pages take to work out is let go before they come back from Temp.
    MI_ASSIGN_OR_RETURN(const PageFiles pages, PageFiles::List(fs, content));
    if (pages.Find(read, ".rtf").empty()) return moved;
    MI_RETURN_IF_ERROR(fs.CreateFolder(temp));
    int last = read;
    while (last + 1 <= kHighestPage && !pages.Find(last + 1, ".rtf").empty()) ++last;
    moves.reserve(2 * static_cast<size_t>(last - read + 1));
    for (; read <= kHighestPage && !pages.Find(read, ".rtf").empty(); ++read, ++write) {
      for (const char* extension : {".rtf", ".txt"}) {
        MI_RETURN_IF_ERROR(AddPageMove(fs, ui, pages, content, read, write, extension, &detail, &moves, Whose::kCourse));
      }
      ++moved;
    }
  }
  // Each page's body and companion go into Temp under their new numbers, all in one pass; then
  // every file of Temp comes back into Content, in the order Temp lists them, and the empty Temp
  // goes.
  MI_RETURN_IF_ERROR(fs.RenameThrough(content, TempFolder(destination_folder), moves));
  return moved;
}

}  // namespace

Result<int> RenumberCurrentPages(BatchFileSystem& fs, UserInterface& ui, const std::string& destination_folder,
                                 int16_t new_page_count, int16_t last_page_num) {
  if (new_page_count < 1) {
    return MakeError(ErrorKind::kInvalidInput, "move the course's pages up in",
                     fs.DisplayPath(ContentFolder(destination_folder)),
                     "they move up by a number of pages from 1 on, not by " + std::to_string(new_page_count));
  }
  return MoveRunAfter(fs, ui, destination_folder, new_page_count, last_page_num);
}

Result<int> RenumberPagesDown(BatchFileSystem& fs, UserInterface& ui, const std::string& destination_folder,
                              int16_t by, int16_t after_page) {
  const std::string shown = fs.DisplayPath(ContentFolder(destination_folder));
  if (by < 1) {
    return MakeError(ErrorKind::kInvalidInput, "move the course's pages down in", shown,
                     "they move down by a number of pages from 1 on, not by " + std::to_string(by));
  }
  if (after_page + 1 - by < 0) {
    return MakeError(ErrorKind::kInvalidInput, "move the course's pages down in", shown,
                     "the pages after page " + std::to_string(after_page) + " cannot move down by " +
                         std::to_string(by) + ": page numbers start at 0");
  }
  return MoveRunAfter(fs, ui, destination_folder, -by, after_page);
}

Result<int> RenumberNewPage(BatchFileSystem& fs, UserInterface& ui, const std::string& destination_folder,
                            const std::string& package_folder, int16_t new_first_page, int16_t new_page_count,
                            int16_t last_page_num) {
  ui.SetHeading("Renumbering new files");
  const std::string package_content = ContentFolder(package_folder);
  const std::string temp = TempFolder(destination_folder) + "\\";
  int read = new_first_page;
  int write = last_page_num + 1;
  const std::string shown = fs.DisplayPath(package_content);
  MI_ASSIGN_OR_RETURN(const PageFiles pages, PageFiles::List(fs, package_content));
  Renames copies;
  std::string detail;
  std::string probe = pages.Find(read, ".rtf");
  if (probe.empty()) {
    return MakeError(ErrorKind::kNotFound, "find page " + std::to_string(read) + " of the module in", shown,
                     read < 0 || read > kHighestPage
                         ? "a page number is from 0 to 9999"
                         : "the package holds no file " + Get4DigitNum(read) + "*.rtf");
  }
  MI_RETURN_IF_ERROR(fs.CreateFolder(temp));
  // Exactly the module's own pages, all of one module: a package may hold further modules after
  // them, and a page of another module in their run is a mistake of the package's.
  const std::optional<int> module_number = ParsePageName(probe).module;
  const std::string module = module_number ? probe.substr(4, 4) : "";
  int copied = 0;
  while (!probe.empty() && copied < new_page_count) {
    const std::optional<int> number = ParsePageName(probe).module;
    if (!number) {
      return MakeError(ErrorKind::kInvalidInput, "copy the module's pages from", shown,
                       probe + " has no module number: a page file is named with its page number and its module "
                               "number, four digits each, as " + Get4DigitNum(read) + "0004.rtf is page " +
                               std::to_string(read) + " of module 4");
    }
    if (*number != *module_number) {
      return MakeError(ErrorKind::kInvalidInput, "copy the module's pages from", shown,
                       probe + " is a page of module " + std::to_string(*number) + ", but the module list gives " +
                           std::to_string(new_page_count) + " pages from page " + std::to_string(new_first_page) +
                           ", which is a page of module " + std::to_string(*module_number) +
                           ": the module has fewer pages than that");
    }
    for (const char* extension : {".rtf", ".txt"}) {
      MI_RETURN_IF_ERROR(
          AddPageMove(fs, ui, pages, package_content, read, write, extension, &detail, &copies, Whose::kPackage));
      MI_RETURN_IF_ERROR(CopyFile(fs, JoinPath(package_content, copies.back().first), temp + copies.back().second));
    }
    ++copied;
    ++write;
    ++read;
    probe = pages.Find(read, ".rtf");
  }
  if (copied < new_page_count) return TooFewPages(pages, shown, module, new_first_page, new_page_count, copied);
  if (read <= kHighestPage && !module.empty()) {
    MI_ASSIGN_OR_RETURN(const std::string next, FindFile(fs, package_content + "\\" + Get4DigitNum(read) + module + "*.rtf"));
    if (!next.empty()) {
      return MakeError(ErrorKind::kInvalidInput, "copy the module's pages from", shown,
                       "after the " + Pages(new_page_count) + " that the module list gives, it holds " +
                           next + " of the same module; the module list gives too few pages");
    }
  }
  ui.SetHeading("Coping new files");
  ui.SetDetail("");
  ui.Repaint();
  MI_RETURN_IF_ERROR(CopyFile(fs, TempFolder(destination_folder) + "\\*.*", ContentFolder(destination_folder) + "\\"));
  ui.SetHeading("Deleting Temp Folder");
  ui.SetDetail("");
  ui.Repaint();
  MI_RETURN_IF_ERROR(fs.DeleteFolder(TempFolder(destination_folder)));
  return module_number.value_or(0);
}

}  // namespace mi
