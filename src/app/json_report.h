// The JSON document that --json prints for --check, --status and --list: what the run found,
// in plain values, and the text a deployment tool reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mi {

enum class JsonCommand { kCheck, kStatus, kList };  // "check", "status", "list"

// Page or module numbers first..last, both included: [FIRST, LAST] in the document.
struct JsonRange {
  int first = 0, last = 0;
};

// This user's TotalMods for a record's course: as it is (null where this user has none) and as
// the run would leave it (null where it would not write one).
struct JsonTotalMods {
  std::optional<std::string> now, after;
};

// One record of the module list, for --check and --status.
struct JsonRecord {
  enum class State {
    kInstalled,      // "installed"
    kRegistered,     // "registered": only this user's TotalMods is (or would be) written
    kNotInstalled,   // "not installed"
    kNotRegistered,  // "not registered": in the course, not in this user's TotalMods
    kDiffers,        // "differs": the course's pages of the module are not the package's
    kRefused,        // "refused": see `reason`
  };
  int line = 0;  // the record's first line in the module list
  std::string course, course_folder;
  int module = 0;
  State state = State::kNotInstalled;
  std::optional<JsonRange> pages;  // the course pages the module has or would take; null: none
  JsonTotalMods total_mods;
  std::optional<std::string> reason;  // why it is refused, or null
};

// One module of a course as --list finds it, in page order.
struct JsonModule {
  int module = 0, first_page = 0, last_page = 0, pages = 0;
};

// One course under the shell folder, for --list.
struct JsonCourse {
  std::string name, folder;
  std::optional<std::string> total_mods;  // this user's TotalMods, null where it has none
  bool stopped_run = false;               // a stopped installation not yet put back
  std::vector<JsonModule> modules;
  std::vector<JsonRange> gaps;  // missing page numbers
  std::vector<int> doubled;     // page numbers that more than one page bears
};

struct JsonDocument {
  JsonCommand command = JsonCommand::kCheck;
  std::optional<std::string> package;  // the package folder, null where the run has none
  int exit_status = 0;
  // What the run said of itself where it ended before its records or courses were all found (no
  // module list, no shell, a stopped run not put back), or its verdict; null where it said nothing.
  std::optional<std::string> message;
  std::vector<JsonRecord> records;  // written for check and status only
  std::vector<JsonCourse> courses;  // written for list only
};

// The document as one line of JSON ending with a line break, keys in the order of the structs
// above: "command", "package", "exit_status", "message", then "records" (check, status) or "courses"
// (list); the key that does not belong to the command is left out, whatever its vector holds.
// Always valid UTF-8 JSON, whatever the strings hold: bytes that are not UTF-8 (a name read
// from a disk) become U+FFFD; quotation marks and backslashes are escaped, and so are control
// characters (C0, DEL, C1) as \u00XX and U+2028 and U+2029, so that the text is safe to show on
// a terminal and to paste into JavaScript.
std::string JsonText(const JsonDocument& document);

}  // namespace mi
