// module-installer.exe: installs the module package in the folder of this executable, with its
// progress in a small window and its messages in message boxes. With --quiet nothing is shown;
// --check and --help write to the console it was started from, else show a message box.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/form1.h"
#include "platform/install_lock.h"
#include "platform/process.h"
#include "platform/stop.h"
#include "platform/ui/other_uis.h"
#include "platform/ui/window_win32.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/registry_windows.h"
#include "platform/windows/util_windows.h"

#include <shellapi.h>

namespace {

constexpr wchar_t kCaption[] = L"Tesselar";

// The command line as UTF-8 words, whatever the system's code page.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(mi::Utf8(words[i]));
  LocalFree(words);
  return args;
}

// Whether the standard handle `which` was given to this program as a file or a pipe (as
// "> report.txt" or "| find" at a command prompt give it).
bool Redirected(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// Where text for the person can go without a box: the console of the program that started this
// one (a command prompt, a script), or a file or pipe that its output was redirected to; a GUI
// program has no console of its own.
bool AttachToParentConsole() {
  const bool out = Redirected(STD_OUTPUT_HANDLE), err = Redirected(STD_ERROR_HANDLE);
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return out;
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
  SetConsoleOutputCP(CP_UTF8);  // the installer's text is UTF-8
  return true;
}

// Text for the person: on the console where there is one, else in a message box.
void Tell(const std::string& text, bool console) {
  if (console) {
    std::fputs(text.c_str(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
  } else {
    MessageBoxW(nullptr, mi::Wide(text).c_str(), kCaption, MB_OK);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::vector<std::string> args = Arguments();
  auto parsed = mi::ParseCommandLine(args);
  const bool console = AttachToParentConsole();
  if (!parsed.ok()) {
    // With /quiet anywhere on the command line, nothing waits for a person: the message goes to
    // the log and the console, never to a box.
    const std::string message = parsed.error().Message();
    const auto hints = mi::HintsIn(args);
    if (hints.log) {
      std::ofstream log(std::filesystem::path(mi::Wide(*hints.log)), std::ios::app | std::ios::binary);
      log << mi::LogOpening(mi::NowIso8601(), mi::Options{}, mi::ExecutableFolder()) << "\r\n" << message << "\r\n"
          << mi::LogClosing(mi::NowIso8601(), mi::Options{}, mi::kExitFailed, false) << "\r\n";
    }
    if (!hints.quiet || console) Tell(message, console);
    return mi::kExitFailed;
  }
  const mi::Options& options = parsed.value();
  if (options.help || options.version) {
    Tell(options.help ? mi::Usage() : mi::VersionText(), console);
    return mi::kExitOk;
  }
  // Ctrl-C, Ctrl-Break, a closed console, logoff and shutdown stop an installation at its next
  // safe point, which puts back what it changed before the program ends. A check changes
  // nothing, and ends at once.
  // A check or a listing changes nothing: it only reports.
  const bool reports = options.check || options.list;
  if (!reports) mi::CatchStops();

  mi::WindowsFileSystem fs;
  mi::WindowsRegistry registry;
  // As the system resolves it, as the shell's folder is: started through a short (8.3) name, as
  // a self-extractor in a short %TEMP% starts it, the package's own folders are still found.
  const std::string package_folder = fs.ResolvedPath(mi::ExecutableFolder());
  const std::string state_folder = mi::StateFolder();
  // Messages of a quiet run or a check go to the console where there is one (and the log).
  mi::QuietUi quiet(console ? &std::cerr : nullptr);
  std::unique_ptr<mi::Win32Window> window;
  // Closing the window from outside (taskkill, WM_CLOSE) or ending the session stops the run.
  if (!options.quiet && !reports) window = mi::MakeWin32Window(&mi::ProcessStop());
  mi::UserInterface* shown = window ? static_cast<mi::UserInterface*>(window.get()) : &quiet;

  std::ofstream log;
  std::unique_ptr<mi::LoggingUi> logging;
  if (options.log) {
    log.open(std::filesystem::path(mi::Wide(*options.log)), std::ios::app | std::ios::binary);
    if (!log) {
      const std::string message = mi::LogNotOpened(*options.log);
      if (options.quiet) {
        if (console) Tell(message, true);
      } else {
        Tell(message, console);
      }
      return mi::kExitFailed;
    }
    log << mi::LogOpening(mi::NowIso8601(), options, package_folder) << "\r\n";
    logging = std::make_unique<mi::LoggingUi>(*shown, log);
    shown = logging.get();
  }

  // A check changes nothing, not even a lock file.
  const mi::LockUse use = reports ? mi::LockUse::kRead : mi::LockUse::kChange;
  auto lock = mi::MakeInstallLock(state_folder, use);
  mi::Environment env{fs, registry, *shown, *lock, package_folder, state_folder,
                      [use](const std::string& folder) { return mi::MakeCoursesLock(folder, use); }};
  mi::ApplyOptions(options, &env);
  env.busy_status = 1618;  // the Windows Installer's "another installation is in progress"
  env.stop = &mi::ProcessStop();
  env.append_history = mi::HistoryIn(fs, state_folder, "\r\n");
  env.warn = [&](const std::string& text) {
    if (log.is_open()) log << text << "\r\n";
    if (console) std::fprintf(stderr, "%s\n", text.c_str());
  };
  mi::Form1 form(env);
  int status = window ? window->RunOnFirstActivation([&] { return static_cast<int>(form.Run()); })
                      : static_cast<int>(form.Run());
  if (reports) {
    if (log.is_open()) log << form.report();
    if (console || !options.quiet) Tell(form.report(), console);
  }
  const int stop = mi::ProcessStop().status();
  if (log.is_open()) {
    log << mi::LogClosing(mi::NowIso8601(), options, status, stop != 0 && status == stop) << "\r\n";
    log.close();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  mi::StopsHandled();
  return status;
}
