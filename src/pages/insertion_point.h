// Where a new module goes: after the last page of the nearest module, at or below the record's
// starting module and above module 1, that has pages in the course.
#pragma once

#include <cstdint>
#include <string>

#include "platform/batch_file_system.h"

namespace mi {

// The first page body (in listing order) of the nearest module from `proceeding_module_num`
// down to module 2 that has pages in `destination_folder`'s Content folder; empty when none.
Result<std::string> FindProceedingModule(BatchFileSystem& fs, const std::string& destination_folder,
                                         int16_t proceeding_module_num);

// The module after whose last page the new module goes, or 0 when there is none.
Result<int16_t> FindInsertionPoint(BatchFileSystem& fs, const std::string& destination_folder,
                                   int16_t proceeding_module_num);

// The decimal text of the highest page of the run of consecutive pages of `module_num` that
// starts at the module's first page in listing order; "0" when the module has no page.
Result<std::string> GetLastPageOfProceedingModule(BatchFileSystem& fs, const std::string& destination_folder,
                                                  int16_t module_num);

}  // namespace mi
