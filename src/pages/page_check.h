// The rule that keeps a course's numbering sound: no two page bodies share a page number, unless
// they shared it before the installation.
#pragma once

#include <functional>
#include <string>

#include "platform/batch_file_system.h"

namespace mi {

// Where the file at a path got its content: the real path of the file whose original content
// it now holds, empty when there is no file there.
using SourceOfFile = std::function<std::string(const std::string& path)>;

// Refuses, naming two of them, page bodies in `content` that would share a page number, unless
// they shared that number before (each holds a page of `content_on_disk`, the same folder as the
// real file system spells it, under names with one page number).
Status CheckPageNumbers(BatchFileSystem& fs, const std::string& content, const std::string& content_on_disk,
                        const SourceOfFile& source_of);

// What in the numbering of the page bodies of `content` after page `after` keeps pages from
// moving together, as text for a message: the first gap, when some page lies beyond it ("page 5
// is missing", "pages 5 to 7 are missing"), and the first page number that two bodies hold, as
// a stray copy of a page leaves ("00110003 - Copy.rtf and 00110003.rtf are both page 11").
// The same look at the folder finds a page file (body or companion) that the searches do not see:
// hidden, or a system file on Windows.
struct NumberingFaults {
  std::string gap, doubles;  // empty where there is none
  std::string hidden;        // the first hidden page file, if any
};
Result<NumberingFaults> DescribeNumbering(BatchFileSystem& fs, const std::string& content, int after);

// Refuses a page file in `content` that the searches do not see: renumbering would pass it by,
// and leave its page number twice or a module a page short. The first form looks at the folder;
// the second takes what DescribeNumbering found there.
Status CheckNoHiddenPages(BatchFileSystem& fs, const std::string& content);
Status CheckNoHiddenPages(BatchFileSystem& fs, const std::string& content, const NumberingFaults& faults);
// What the refusal of such a file carries: its reason says what is wrong, and the person is
// told besides what to do about the file.
struct HiddenPageFile : Finding {};

}  // namespace mi
