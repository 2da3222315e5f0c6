// Text of the module list in the form the rest of the installer uses for names and paths.
#pragma once

#include <string>
#include <string_view>

namespace mi {

// One line of the module list as the platform's own text: on Windows the ANSI bytes as they
// are; on POSIX UTF-8, taken as it is where it is valid UTF-8 and read as Windows-1252 (a list
// saved on Windows) otherwise.
std::string ModuleListLineToText(std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace mi
