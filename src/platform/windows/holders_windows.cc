#include "platform/windows/holders_windows.h"

#include <vector>

#include "platform/windows/util_windows.h"

#include <restartmanager.h>

namespace mi {
namespace {

using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR[]);
using EndSession = DWORD(WINAPI*)(DWORD);
using RegisterResources = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR[], UINT, RM_UNIQUE_PROCESS[], UINT, LPCWSTR[]);
using GetList = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO[], LPDWORD);

// A function of `module` by its name; null where there is none.
template <typename Function>
Function Proc(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The Restart Manager, loaded from the system's own folder when a file is found held: the
// program starts without it, and asks it only once a hold has outlasted every try.
struct RestartManager {
  HMODULE module = LoadLibraryExW(L"rstrtmgr.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  StartSession start = Proc<StartSession>(module, "RmStartSession");
  EndSession end = Proc<EndSession>(module, "RmEndSession");
  RegisterResources add = Proc<RegisterResources>(module, "RmRegisterResources");
  GetList list = Proc<GetList>(module, "RmGetList");
  ~RestartManager() {
    if (module) FreeLibrary(module);
  }
  bool usable() const { return start && end && add && list; }
};

}  // namespace

std::string ProgramsHolding(const std::string& path) {
  RestartManager rm;
  if (!rm.usable()) return std::string();
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (rm.start(&session, 0, key) != ERROR_SUCCESS) return std::string();
  const std::wstring wide = WidePath(path);
  LPCWSTR files[] = {wide.c_str()};
  std::vector<RM_PROCESS_INFO> found;
  if (rm.add(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
    // The list can grow between the call that sizes it and the one that fills it: asked again.
    for (int tries = 0; tries < 3; ++tries) {
      UINT needed = 0, count = static_cast<UINT>(found.size());
      DWORD reasons = 0;
      const DWORD rc = rm.list(session, &needed, &count, found.empty() ? nullptr : found.data(), &reasons);
      if (rc == ERROR_SUCCESS) {
        found.resize(count);
        break;
      }
      found.clear();
      if (rc != ERROR_MORE_DATA || needed == 0) break;
      found.resize(needed);
    }
  }
  rm.end(session);
  std::string names;
  for (const RM_PROCESS_INFO& info : found) {
    if (info.Process.dwProcessId == GetCurrentProcessId()) continue;
    std::string name = Utf8(info.strAppName);
    const std::string process = "process " + std::to_string(info.Process.dwProcessId);
    name = name.empty() ? process : name + " (" + process + ")";
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

}  // namespace mi
