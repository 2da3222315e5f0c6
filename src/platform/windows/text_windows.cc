#include "platform/text.h"
#include "platform/windows/util_windows.h"

namespace mi {

// On Windows, as everywhere, names and paths are UTF-8 inside the installer. A module list line
// that is valid UTF-8 (Notepad's default since 2019) is taken as it is; any other was saved in
// the system's ANSI code page.
std::string ModuleListLineToText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size);
  return Utf8(wide);
}

}  // namespace mi
