// The floor of the Windows program: what a plain Win32 program does at the least to put a new
// module into a course, timed beside the installer under the same system. Every moved page is
// renamed once with MoveFileExW, from the last down, straight to its final name; then each new
// page is copied in with CopyFileW. It prints its own time in milliseconds.
//
//   floor_windows CONTENT PACKAGE_CONTENT PAGES PER_MODULE AFTER_PAGE NEW_PAGES
//
// The course's pages are numbered 1..PAGES in modules of PER_MODULE; the pages after AFTER_PAGE
// move up by NEW_PAGES, and the new module (the course's next number) fills the gap.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring Name(int page, int module, const wchar_t* extension) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"%04d%04d%ls", page, module, extension);
  return buffer;
}

std::wstring Wide(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
  out.resize(static_cast<size_t>(size) - 1);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: floor_windows CONTENT PACKAGE_CONTENT PAGES PER_MODULE AFTER_PAGE NEW_PAGES\n");
    return 2;
  }
  const std::wstring content = Wide(argv[1]) + L"\\", package = Wide(argv[2]) + L"\\";
  const int pages = std::atoi(argv[3]), per_module = std::atoi(argv[4]), after = std::atoi(argv[5]),
            new_pages = std::atoi(argv[6]);
  const int new_module = (pages + per_module - 1) / per_module + 1;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int page = pages; page > after; --page) {
    const int module = (page - 1) / per_module + 1;
    for (const wchar_t* extension : {L".rtf", L".txt"}) {
      if (!MoveFileExW((content + Name(page, module, extension)).c_str(),
                       (content + Name(page + new_pages, module, extension)).c_str(), 0)) {
        std::fprintf(stderr, "rename failed: %lu\n", GetLastError());
        return 1;
      }
    }
  }
  for (int page = 1; page <= new_pages; ++page) {
    for (const wchar_t* extension : {L".rtf", L".txt"}) {
      if (!CopyFileW((package + Name(page, new_module, extension)).c_str(),
                     (content + Name(after + page, new_module, extension)).c_str(), TRUE)) {
        std::fprintf(stderr, "copy failed: %lu\n", GetLastError());
        return 1;
      }
    }
  }
  QueryPerformanceCounter(&end);
  std::printf("%.3f\n", (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
  return 0;
}
