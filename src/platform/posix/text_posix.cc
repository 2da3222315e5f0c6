#include "platform/text.h"

namespace mi {

std::string ModuleListLineToText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Windows1252ToUtf8(bytes);
}

std::string Utf8ToPlatformText(std::string_view utf8) { return std::string(utf8); }

}  // namespace mi
