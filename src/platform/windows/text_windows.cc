#include "platform/text.h"

namespace mi {

// On Windows the module list, names and paths are all in the ANSI code page: taken as they are.
std::string ModuleListLineToText(std::string_view bytes) { return std::string(bytes); }

}  // namespace mi
