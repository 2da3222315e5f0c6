/*
 * Decodes a line as UTF-8 where its bytes are valid, otherwise as Windows-1252.
 */
#include "platform/text.h"

namespace mi {

std::string ModuleListLineToText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Windows1252ToUtf8(bytes);
}

}  // namespace mi
