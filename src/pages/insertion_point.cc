#include "pages/insertion_point.h"

#include "course/layout.h"
#include "pages/page_names.h"
#include <map>
#include <optional>
#include <string_view>

#include "platform/file_ops.h"
#include "platform/names.h"

namespace mi {
namespace {

// "Content\????MMMM*.rtf": any page of module `module`; empty when the module number does not
// fit four characters, since such a pattern would match other pages.
std::string AnyPageOf(const std::string& destination_folder, int module) {
  const std::string field = Get4DigitNum(module);
  return field.empty() ? "" : ContentFolder(destination_folder) + "\\????" + field + "*.rtf";
}

Error NotANumber(BatchFileSystem& fs, const std::string& destination_folder, const std::string& name, const char* which) {
  return MakeError(ErrorKind::kInvalidInput, "read the page number of", fs.DisplayPath(ContentFolder(destination_folder) + "\\" + name),
                   std::string("its ") + which + " are not a four-digit number");
}

}  // namespace

Result<std::string> FindProceedingModule(BatchFileSystem& fs, const std::string& destination_folder,
                                         int16_t proceeding_module_num) {
  if (proceeding_module_num <= 1) return std::string();
  // Mostly the module named is there: one search finds its first page body.
  const std::string named = AnyPageOf(destination_folder, proceeding_module_num);
  if (!named.empty()) {
    MI_ASSIGN_OR_RETURN(std::string found, FindFile(fs, named));
    if (!found.empty()) return found;
  }
  // Else one look at the folder, not one search per module number: the first page body (in
  // listing order) of each module that has one, as "????MMMM*.rtf" would find it.
  auto names = fs.ListFiles(ContentFolder(destination_folder));
  if (!names.ok()) {
    if (names.error().kind == ErrorKind::kNotFound) return std::string();
    return names.error();
  }
  std::map<int, std::string> first_of_module;
  for (auto& name : names.value()) {
    // Any four characters before the module number, as "????" takes them.
    const PageName parsed = ParsePageName(name);
    const std::optional<int> module = parsed.module;
    if (!parsed.body || !module || *module > proceeding_module_num || *module <= 1) continue;
    auto [it, fresh] = first_of_module.try_emplace(*module, name);
    if (!fresh && ListsBefore(name, it->second)) it->second = std::move(name);
  }
  if (first_of_module.empty()) return std::string();
  return first_of_module.rbegin()->second;  // the nearest module at or below the one given
}

Result<int16_t> FindInsertionPoint(BatchFileSystem& fs, const std::string& destination_folder,
                                   int16_t proceeding_module_num) {
  MI_ASSIGN_OR_RETURN(std::string name, FindProceedingModule(fs, destination_folder, proceeding_module_num));
  if (name.empty()) return int16_t{0};
  const std::optional<int> module = ParsePageName(name).module;
  if (!module) return NotANumber(fs, destination_folder, name, "characters 5 to 8");
  return static_cast<int16_t>(*module);
}

Result<std::string> GetLastPageOfProceedingModule(BatchFileSystem& fs, const std::string& destination_folder,
                                                  int16_t module_num) {
  int last = 0;
  const std::string pattern = AnyPageOf(destination_folder, module_num);
  std::string name;
  if (!pattern.empty()) {
    MI_ASSIGN_OR_RETURN(name, FindFile(fs, pattern));
  }
  while (!name.empty()) {
    const std::optional<int> page = ParsePageName(name).page;
    if (!page) return NotANumber(fs, destination_folder, name, "first four characters");
    if (*page > last) last = *page;
    const int next = *page + 1;
    if (next > kHighestPage) break;
    MI_ASSIGN_OR_RETURN(name, FindFile(fs, ContentFolder(destination_folder) + "\\" + Get4DigitNum(next) +
                                               Get4DigitNum(module_num) + "*.rtf"));
  }
  return std::to_string(last);
}

}  // namespace mi
