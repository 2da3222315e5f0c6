// module-installer on Linux: installs the module package in the folder of this executable.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/form1.h"
#include "platform/ui/console_ui.h"
#include "platform/install_lock.h"
#include "platform/posix/registry_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/process.h"
#include "platform/ui/window.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main() {
  // Output that cannot be written (a pipe whose reader has gone) is lost, and the installation
  // goes on: the signal would stop it in the middle of its changes.
  ::signal(SIGPIPE, SIG_IGN);
  mi::PosixFileSystem fs;
  mi::FileRegistry registry(mi::FileRegistry::DefaultPath());
  // The window where there is a desktop to show it on; else the console.
  std::unique_ptr<mi::UserInterface> window;
  const char* x_display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x_display && *x_display) || (wayland && *wayland)) window = mi::MakeWindowUi();
  mi::ConsoleUi console(std::cout, std::cerr);
  mi::UserInterface& ui = window ? *window : console;
  // The user's registry file and state folder are found through HOME, unless the XDG variables
  // name them: without either, the installer cannot tell whose they are.
  if (!IsSet("HOME") && (!IsSet("XDG_CONFIG_HOME") || !IsSet("XDG_STATE_HOME"))) {
    ui.ShowMessage(
        "Nothing was installed: the environment variable HOME is not set, so the installer cannot find the user's "
        "registry file or its own folder for its journal and lock. Start it from the user's own session, or set "
        "HOME, and try again.");
    return mi::kExitFailed;
  }
  const std::string state_folder = mi::StateFolder();
  auto lock = mi::MakeInstallLock(state_folder);
  mi::Form1 form(mi::Environment{fs, registry, ui, *lock, mi::ExecutableFolder(), state_folder, mi::MakeCoursesLock});
  return form.Run();
}
