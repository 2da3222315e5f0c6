// The module list, info.txt in the package folder: records of five lines, one per module to
// install. The whole list is read and checked before anything is installed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace mi {

struct ModuleRecord {
  std::string CourseName;           // line 1: the course's folder beneath the shell's folder
  int16_t NewFirstPage = 0;         // line 2: first page of the module in the package
  int16_t ProceedingModuleNum = 0;  // line 3: where the search for the preceding module starts
  int16_t NewPageCount = 0;         // line 4: how many pages the module brings
  std::string TotalMods;            // line 5: the course's module total afterwards
  int FirstLine = 0;                // the line of CourseName in the file, for messages
};

// A decimal whole number from -32768 to 32767; blanks around it and a sign are allowed.
std::optional<int16_t> ParseInt16(std::string_view text);

// Splits the list into records and checks each field's form. A record cut short, or a number
// line that does not hold a 16-bit whole number, fails naming the line; empty lines after the
// last complete record are ignored. `shown_path` names the list in messages.
// The list is read as Notepad saves it: UTF-16 with its byte order mark or without (either way
// round), UTF-8 with a mark or without, or the ANSI code page. UTF-16 without its mark of an
// odd number of bytes, whose last character is cut short, fails saying it looks like UTF-16.
Result<std::vector<ModuleRecord>> ParseModuleList(std::string_view bytes, const std::string& shown_path);
// What that refusal of UTF-16 cut short carries: its reason says what is wrong, and the person is
// told besides how to mend the list.
struct ModuleListCutShort : Finding {};

}  // namespace mi
