// Holds a file open as another program does (the shell showing a page, an editor, an antivirus
// scan): opened with no sharing at all, so that no other program may read, write, rename or
// delete it while it is held. Prints "held" once it holds the file, and how it let go.
//   forever   until the file RELEASE exists (the test creates it), or two minutes;
//   moment    until the file RELEASE exists (the installer's journal: its changes are about to
//             begin), then DELAY_MS more.
// Exit status 0 once it let go as asked, 1 when it could not open the file, 3 when RELEASE did
// not appear in time.
//
//   hold_file.exe forever|moment FILE RELEASE [DELAY_MS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "probe_text.h"

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: hold_file.exe forever|moment FILE RELEASE [DELAY_MS]\n");
    return 2;
  }
  const std::string how = argv[1];
  const std::wstring file = Wide(argv[2]), release = Wide(argv[3]);
  const int delay = argc > 4 ? std::atoi(argv[4]) : 0;
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::printf("could not open: error %lu\n", GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  bool appeared = false;
  // Looked for every 2 ms: the installer's first rename follows its journal at once.
  for (int waited = 0; waited < 120000; waited += 2) {
    if (Exists(release)) {
      appeared = true;
      break;
    }
    Sleep(2);
  }
  if (appeared && how == "moment") Sleep(static_cast<DWORD>(delay));
  CloseHandle(held);
  std::printf(appeared ? "released\n" : "gave up waiting\n");
  std::fflush(stdout);
  return appeared ? 0 : 3;
}
