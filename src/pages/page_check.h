// The rule that keeps a course's numbering sound: no two page bodies share a page number, unless
// they shared it before the installation.
#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"

namespace mi {

// Where the file at a path got its content: the real path of the file whose original content
// it now holds, empty when there is no file there.
using SourceOfFile = std::function<std::string(const std::string& path)>;

// Refuses, naming two of them, page bodies in `content` that would share a page number, unless
// they shared that number before (each holds a page of `content_on_disk`, the same folder as the
// real file system spells it, under names with one page number).
Status CheckPageNumbers(FileSystem& fs, const std::string& content, const std::string& content_on_disk,
                        const SourceOfFile& source_of);

// Refuses a page file in `content` that the searches do not see (hidden or a system file on
// Windows): renumbering would pass it by, and leave its page number twice or a module a page
// short.
Status CheckNoHiddenPages(FileSystem& fs, const std::string& content);

// The first gap in the page numbers of the bodies in `content` after page `after`, when some
// page lies beyond it: "page 5 is missing", "pages 5 to 7 are missing"; empty text when none.
Result<std::string> DescribeGap(FileSystem& fs, const std::string& content, int after);

// The first page number after page `after` that two bodies in `content` hold ("00110003 - Copy.rtf
// and 00110003.rtf are both page 11"), as a stray copy of a page leaves; empty text when none.
Result<std::string> DescribeDoubles(FileSystem& fs, const std::string& content, int after);

}  // namespace mi
