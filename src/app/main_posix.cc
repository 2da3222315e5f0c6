// module-installer on Linux: installs the module package in the folder of this executable.
#include <iostream>

#include "app/form1.h"
#include "platform/console_ui.h"
#include "platform/file_registry.h"
#include "platform/posix_file_system.h"
#include "platform/process.h"

int main() {
  mi::PosixFileSystem fs;
  mi::FileRegistry registry(mi::FileRegistry::DefaultPath());
  mi::ConsoleUi ui(std::cout, std::cerr);
  mi::Form1 form(fs, registry, ui, mi::ExecutableFolder());
  return form.Run();
}
