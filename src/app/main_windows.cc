// module-installer.exe: installs the module package in the folder of this executable, with its
// progress in a small window and its messages in message boxes. With --quiet nothing is shown;
// --check and --help write to the console it was started from (or where its output goes), else
// show a message box.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/program.h"
#include "platform/in_use_retry.h"
#include "platform/process.h"
#include "platform/stop.h"
#include "platform/ui/message_win32.h"
#include "platform/ui/quiet_ui.h"
#include "platform/ui/window_win32.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/holders_windows.h"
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

// Text for the person: on the console where there is one, else in a message box (the report
// window, for text in columns or too long for a box).
void Tell(const std::string& text, bool console, mi::MessageLook look = mi::MessageLook::kPlain) {
  if (console) {
    std::fputs(text.c_str(), stdout);
    if (!text.ends_with('\n')) std::fputs("\n", stdout);
    std::fflush(stdout);
  } else {
    mi::ShowMessageWin32(nullptr, kCaption, text, look);
  }
}

class WindowsHost : public mi::Host {
 public:
  explicit WindowsHost(bool console) : console_(console), quiet_(console ? &std::cerr : nullptr) {}

  // Every file operation waits out a file that another program (an antivirus, the shell) has
  // open for a moment.
  mi::FileSystem& fs() override { return retrying_; }
  // As the system resolves it, as the shell's folder is: started through a short (8.3) name, as
  // a self-extractor in a short %TEMP% starts it, the package's own folders are still found.
  std::string PackageFolder() override { return fs_.ResolvedPath(mi::ExecutableFolder()); }
  // As the system makes a full path of it ("..\\Packages\\Algebra" from the current folder, a
  // drive's own current folder), then resolved as the installer's own folder is.
  std::string PackageFolderAt(const std::string& given) override {
    const std::wstring wide = mi::Wide(given);
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
      full.resize(n);
      n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (n == 0) return fs_.ResolvedPath(given);
    full.resize(n);
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return fs_.ResolvedPath(mi::Utf8(full));
  }
  std::string UserName() override {
    wchar_t name[257];
    DWORD size = 257;
    return GetUserNameW(name, &size) ? mi::Utf8(std::wstring(name, size > 0 ? size - 1 : 0)) : std::string();
  }
  std::string MachineName() override {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? mi::Utf8(std::wstring(name, size)) : std::string();
  }
  // The Local System account, as deployment tools and services run programs by default.
  std::string SystemAccount() override {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    alignas(TOKEN_USER) unsigned char buffer[256];
    DWORD size = 0;
    const bool got = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    if (!got) return {};
    return IsWellKnownSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, WinLocalSystemSid) ? "SYSTEM" : std::string();
  }
  mi::Registry& registry() override { return registry_; }
  std::string StateFolder() override { return mi::StateFolder(); }
  const char* HistoryLineEnd() override { return "\r\n"; }
  int BusyStatus() override { return mi::kExitBusyWindows; }
  // The person double-clicked the program, or types at a command prompt: "/replace", 1618, 1602.
  mi::msg::Spelling Words() override { return mi::msg::Spelling::kWindows; }

  // With /quiet nothing waits for a person: text goes to the console where there is one, never
  // to a box.
  void Say(const std::string& text, bool error, bool quiet, mi::Layout layout) override {
    const mi::MessageLook look = layout == mi::Layout::kColumns ? mi::MessageLook::kColumns
                                 : error                        ? mi::MessageLook::kError
                                                                : mi::MessageLook::kPlain;
    if (!quiet || console_) Tell(text, console_, look);
  }
  void Warn(const std::string& text) override {
    if (console_) std::fprintf(stderr, "%s\n", text.c_str());
  }
  void Note(const std::string& text) override {
    if (console_) Tell(text, true);
  }
  // Messages of a quiet run or a check go to the console where there is one (and the log).
  // Closing the window from outside (taskkill, WM_CLOSE) or ending the session stops the run.
  mi::UserInterface& Display(bool quiet, bool reports) override {
    if (!quiet && !reports) window_ = mi::MakeWin32Window(&mi::ProcessStop());
    if (window_) return *window_;
    return quiet_;
  }
  int RunShown(const std::function<int()>& run) override {
    return window_ ? window_->RunOnFirstActivation(run) : run();
  }
  // In text mode: each '\n' is written as CR LF, as Notepad shows it.
  std::string OpenLog(std::ofstream& log, const std::string& path) override {
    log.open(std::filesystem::path(mi::Wide(path)), std::ios::app);
    return log.is_open() ? std::string() : std::strerror(errno);  // the C runtime opens it
  }

 private:
  const bool console_;
  mi::WindowsFileSystem fs_;
  mi::InUseRetryingFileSystem retrying_{fs_, mi::ProgramsHolding};
  mi::WindowsRegistry registry_;
  mi::QuietUi quiet_;
  std::unique_ptr<mi::Win32Window> window_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // "There is no disk in the drive" and its kind are errors the installer reports itself: the
  // system's own dialog would wait for a person, even in a /quiet deployment.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const std::vector<std::string> args = Arguments();
  WindowsHost host(AttachToParentConsole());
  return mi::RunProgram(args, host);
}
