// What working one record out does to its course: the value that installing, replacing or
// removing a module returns, and that the check's report, the history and the messages read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pages/supporting_files.h"

namespace mi {

enum class Outcome {
  kInstalled,         // the module goes in (or replaces the course's own, or is removed)
  kAlreadyInstalled,  // the course holds the package's module as it is, and this user's TotalMods: skipped
  kRegistered,        // the course holds it, and only this user's TotalMods is written
  kNoShell,           // the shell is not installed: nothing can be worked out
};

struct RecordReport {
  Outcome outcome = Outcome::kInstalled;
  int first_line = 0;
  std::string course, course_folder;
  int after_module = 0, last_page = 0;  // module 0: the new module goes first
  int moved = 0;                        // course pages after the new module's that move
  int moved_from = 0, moved_by = 0;     // the first of them, and by how many numbers
  int first_page = 0, new_pages = 0, module_number = 0;
  SupportingFiles supporting;
  std::optional<std::string> total_before;
  std::string total_after;
  bool removal = false;            // --remove: the module's pages go, and nothing comes in
  int replaced_pages = 0;          // the module's pages in the course that the package's replace
  std::vector<std::string> notes;  // what the person should know, though nothing is wrong
};

// Whether one record of the package is installed for this user, as the status says it.
struct RecordState {
  enum Kind {
    kNotInstalled,   // the course holds no page of the record's module
    kInstalled,      // the course holds it as the package has it, and this user's TotalMods
    kNotRegistered,  // the course holds it as the package has it; this user's TotalMods is not
    kDiffers,        // the course holds pages of the module that are not the package's
  };
  Kind kind = kNotInstalled;
  int line = 0;
  std::string course, course_folder;  // the folder as the person sees it
  int module = 0;
  int first_page = 0, pages = 0;  // the module's pages in the course, where it has any
  std::optional<std::string> total_now;
  std::string total_wanted;
};

}  // namespace mi
