// module-installer.exe: installs the module package in the folder of this executable, with its
// progress in a small window and its messages in message boxes.
#include "app/form1.h"
#include "platform/install_lock.h"
#include "platform/process.h"
#include "platform/ui/window_win32.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/registry_windows.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  mi::WindowsFileSystem fs;
  mi::WindowsRegistry registry;
  auto window = mi::MakeWin32Window();
  const std::string state_folder = mi::StateFolder();
  auto lock = mi::MakeInstallLock(state_folder);
  mi::Form1 form(mi::Environment{fs, registry, *window, *lock, mi::ExecutableFolder(), state_folder, mi::MakeCoursesLock});
  return window->RunOnFirstActivation([&] { return static_cast<int>(form.Run()); });
}
