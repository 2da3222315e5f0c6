// Opening a gap in a course's page numbers after page `last_page_num`, and filling it with the
// package's pages. Both go through the course's Temp folder: files are copied there under
// their new names and brought back into Content only once every page is handled, so that a
// search for the next page never meets a file already renumbered.
#pragma once

#include <cstdint>
#include <string>

#include "platform/batch_file_system.h"
#include "platform/user_interface.h"

namespace mi {

// Moves the course's pages last_page_num + 1, + 2, ... (as long as they are consecutive) up by
// `new_page_count`, bodies and companions. Changes nothing when no page follows. How many pages
// moved. Refuses a `new_page_count` below 1 (kInvalidInput): pages move down by
// RenumberPagesDown.
Result<int> RenumberCurrentPages(BatchFileSystem& fs, UserInterface& ui, const std::string& destination_folder,
                                 int16_t new_page_count, int16_t last_page_num);

// Moves the course's pages after_page + 1, + 2, ... (as long as they are consecutive) down by
// `by`, bodies and companions, into the numbers after_page + 1 - by onwards, which the caller
// has emptied (by taking a module's pages out). Changes nothing when no page follows. How many
// pages moved. Refuses (kInvalidInput) a `by` below 1, and one that would take a page below
// page 0.
Result<int> RenumberPagesDown(BatchFileSystem& fs, UserInterface& ui, const std::string& destination_folder,
                              int16_t by, int16_t after_page);

// Copies the package's `new_page_count` pages from `new_first_page` on into the course as pages
// last_page_num + 1 onwards. Fails when the package does not hold that many pages in a row from
// `new_first_page`, or holds a further page of the same module after them. The module number of
// the pages.
Result<int> RenumberNewPage(BatchFileSystem& fs, UserInterface& ui, const std::string& destination_folder,
                            const std::string& package_folder, int16_t new_first_page, int16_t new_page_count,
                            int16_t last_page_num);

}  // namespace mi
