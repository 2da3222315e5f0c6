// Shared by the Win32 probes the tests under Wine run: their arguments, given in UTF-8, in the
// wide form the system's functions take.
#pragma once

#include <windows.h>

#include <string>

inline std::wstring Wide(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
  return wide;
}
