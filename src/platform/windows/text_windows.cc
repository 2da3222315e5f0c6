#include "platform/text.h"
#include "platform/windows/util_windows.h"

namespace mi {

// On Windows the module list, names and paths are all in the ANSI code page: taken as they are.
std::string ModuleListLineToText(std::string_view bytes) { return std::string(bytes); }

std::string Utf8ToPlatformText(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  const int wide_size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wide_size);
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace mi
