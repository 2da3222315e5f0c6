// module-installer on Linux: installs the module package in the folder of this executable.
#include <iostream>

#include "app/form1.h"
#include "platform/console_ui.h"
#include "platform/install_lock.h"
#include "platform/file_registry.h"
#include "platform/posix_file_system.h"
#include "platform/process.h"

int main() {
  mi::PosixFileSystem fs;
  mi::FileRegistry registry(mi::FileRegistry::DefaultPath());
  mi::ConsoleUi ui(std::cout, std::cerr);
  const std::string state_folder = mi::StateFolder();
  auto lock = mi::MakeInstallLock(state_folder);
  mi::Form1 form(mi::Environment{fs, registry, ui, *lock, mi::ExecutableFolder(), state_folder});
  return form.Run();
}
