// Stops a running installer the way Windows and its people do, and tells how it ended. It
// starts the installer (with the arguments after the first three) in a console of its own,
// waits until the installer has begun its changes (its files' journal is there beside the
// courses in FOLDER) and, but for ctrl-c, for its progress window, waits DELAY_MS more, then:
//   close       posts WM_CLOSE to the window, as taskkill without /F does;
//   endsession  asks the window whether the session may end (WM_QUERYENDSESSION), then ends it
//               (WM_ENDSESSION), as logoff and shutdown do;
//   ctrl-c      sends Ctrl-C to the console, as a person at a command prompt does.
// Prints the installer's exit status (and what WM_QUERYENDSESSION answered).
//
//   stop_probe.exe close|endsession|ctrl-c DELAY_MS FOLDER INSTALLER_EXE [ARGUMENTS...]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "probe_text.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: stop_probe.exe close|endsession|ctrl-c DELAY_MS FOLDER INSTALLER_EXE [ARGS...]\n");
    return 2;
  }
  const std::string how = argv[1];
  const int delay = std::atoi(argv[2]);
  const std::wstring journal = Wide(argv[3]) + L"\\.velquin-journal\\journal";
  std::wstring command = L"\"" + Wide(argv[4]) + L"\"";
  for (int i = 5; i < argc; ++i) command += L" \"" + Wide(argv[i]) + L"\"";

  // A console of its own, which the installer attaches to as to a command prompt's.
  FreeConsole();
  AllocConsole();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("could not start the installer: %lu\n", GetLastError());
    return 2;
  }
  SetConsoleCtrlHandler(nullptr, TRUE);  // the Ctrl-C it sends is not for itself
  HWND window = nullptr;
  for (int i = 0; i < 1200; ++i) {
    if (how != "ctrl-c") window = FindWindowW(L"VelquinModuleInstallation", nullptr);
    const bool started = GetFileAttributesW(journal.c_str()) != INVALID_FILE_ATTRIBUTES &&
                         (how == "ctrl-c" || (window != nullptr && IsWindowVisible(window)));
    if (started || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(5);
  }
  Sleep(static_cast<DWORD>(delay));
  if (how == "close" && window != nullptr) {
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (how == "endsession" && window != nullptr) {
    DWORD_PTR answer = 1;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &answer);
    std::printf("WM_QUERYENDSESSION answered %s\n", answer ? "TRUE" : "FALSE");
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 60000, &answer);
  } else if (how == "ctrl-c") {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  }
  WaitForSingleObject(process.hProcess, 120000);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("exit status %lu\n", status);
  return 0;
}
