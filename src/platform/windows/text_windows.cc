#include "platform/text.h"
#include "platform/windows/util_windows.h"

namespace mi {

// On Windows names and paths are in the ANSI code page. A line that is valid UTF-8 (Notepad's
// default since 2019) is taken as UTF-8; any other as the ANSI bytes it is.
std::string ModuleListLineToText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return Utf8ToPlatformText(bytes);
  return std::string(bytes);
}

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
