// Looks at the installer's windows as Windows itself has them, for the tests under Wine:
//
//   box_probe.exe find CLASS CAPTION SECONDS   waits for a top-level window of that class and
//                                              caption; prints its class, caption, text (a
//                                              message box's text, or a report's body and last
//                                              paragraph), icon, buttons, whether it is topmost,
//                                              and the class of its owner. Exit 2: none came.
//   box_probe.exe window CLASS                 the window of that class: topmost, tool window
//                                              (no taskbar button), caption, border.
//   box_probe.exe cover SECONDS                a red window over the whole screen, titled
//                                              "Cover", for a test to click on; it goes after
//                                              SECONDS.
//   box_probe.exe above CLASS CAPTION          whether that window is above the cover in the
//                                              system's order of windows, and what is seen at
//                                              its centre (the window, or another's).
//   box_probe.exe ok CLASS CAPTION             presses that window's OK button.
//   box_probe.exe fileinfo PROGRAM.exe         the icons the file holds and its version
//                                              resource's copyright, as Explorer reads them.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "probe_text.h"

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// Asked of the window itself: GetWindowText does not ask a control of another process (an edit
// control's text is its own).
std::wstring TextOf(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1),
                                               reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = L"";
  GetClassNameW(window, name, 256);
  return name;
}

// Line ends as "\n", so that the script compares text as it wrote it.
std::string Lines(const std::wstring& text) {
  std::string out;
  for (char c : Utf8(text)) {
    if (c != '\r') out += c;
  }
  return out;
}

HWND Find(const std::wstring& window_class, const std::wstring& caption) {
  HWND window = FindWindowW(window_class.c_str(), caption.empty() ? nullptr : caption.c_str());
  return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

int FindBox(const std::wstring& window_class, const std::wstring& caption, int seconds) {
  HWND box = nullptr;
  for (int i = 0; i < seconds * 20 && box == nullptr; ++i) {
    box = Find(window_class, caption);
    if (box == nullptr) Sleep(50);
  }
  if (box == nullptr) {
    std::printf("no window\n");
    return 2;
  }
  Sleep(200);  // its controls are made just after it
  std::string text, buttons;
  bool icon = false;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring kind = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
      // A box without an icon may keep its icon's control, hidden and empty.
      if (IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0) icon = true;
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0 || _wcsicmp(kind.c_str(), L"Edit") == 0) {
      if (!text.empty()) text += "\n";
      text += Lines(TextOf(child));
    } else if (_wcsicmp(kind.c_str(), L"Button") == 0) {
      buttons += (buttons.empty() ? "" : " ") + Utf8(TextOf(child));
    }
  }
  HWND owner = GetWindow(box, GW_OWNER);
  RECT area{}, ok_area{};
  GetWindowRect(box, &area);
  HWND ok = FindWindowExW(box, nullptr, L"Button", L"OK");
  if (ok != nullptr) GetWindowRect(ok, &ok_area);
  std::printf("area=%ld %ld %ld %ld\nok-at=%ld %ld\n", area.left, area.top, area.right - area.left, area.bottom - area.top,
              (ok_area.left + ok_area.right) / 2, (ok_area.top + ok_area.bottom) / 2);
  std::printf("class=%s\ncaption=%s\nicon=%s\nbuttons=%s\ntopmost=%s\nowner=%s\ntext=%s\n",
              Utf8(ClassOf(box)).c_str(), Utf8(TextOf(box)).c_str(), icon ? "present" : "none", buttons.c_str(),
              (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) ? "yes" : "no",
              owner != nullptr ? Utf8(ClassOf(owner)).c_str() : "none", text.c_str());
  return 0;
}

int DescribeWindow(const std::wstring& window_class) {
  HWND window = Find(window_class, L"");
  if (window == nullptr) {
    std::printf("no window\n");
    return 2;
  }
  const LONG style = GetWindowLongW(window, GWL_STYLE), ex = GetWindowLongW(window, GWL_EXSTYLE);
  RECT area{};
  GetWindowRect(window, &area);
  std::printf("area=%ld %ld %ld %ld\n", area.left, area.top, area.right - area.left, area.bottom - area.top);
  std::printf("topmost=%s\ntoolwindow=%s\ncaption=%s\nborder=%s\n", (ex & WS_EX_TOPMOST) ? "yes" : "no",
              (ex & WS_EX_TOOLWINDOW) ? "yes" : "no", (style & WS_CAPTION) == WS_CAPTION ? "yes" : "no",
              (style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) ? "yes" : "no");
  return 0;
}

LRESULT CALLBACK CoverProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int Cover(int seconds) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &CoverProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
  window_class.lpszClassName = L"ProbeCover";
  RegisterClassW(&window_class);
  // An ordinary window, as Explorer's or an editor's is, over all but the screen's last pixels.
  HWND window = CreateWindowExW(0, L"ProbeCover", L"Cover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN) - 4, GetSystemMetrics(SM_CYSCREEN) - 4, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(window);
  SetTimer(window, 1, static_cast<UINT>(seconds) * 1000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) DestroyWindow(window);
    DispatchMessageW(&message);
  }
  return 0;
}

int Above(const std::wstring& window_class, const std::wstring& caption) {
  HWND window = Find(window_class, caption), cover = FindWindowW(L"ProbeCover", nullptr);
  if (window == nullptr || cover == nullptr) {
    std::printf("no window\n");
    return 2;
  }
  // The system's order of windows, from the top.
  int place = -1, cover_place = -1, i = 0;
  for (HWND at = GetTopWindow(nullptr); at != nullptr; at = GetWindow(at, GW_HWNDNEXT), ++i) {
    if (at == window) place = i;
    if (at == cover) cover_place = i;
  }
  RECT area{};
  GetWindowRect(window, &area);
  const POINT centre{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  HWND seen = GetAncestor(WindowFromPoint(centre), GA_ROOT);
  std::printf("above-cover=%s\nforeground=%s\nseen-at-centre=%s\n", place >= 0 && place < cover_place ? "yes" : "no",
              GetForegroundWindow() == cover ? "cover" : Utf8(ClassOf(GetForegroundWindow())).c_str(),
              seen == window ? "itself" : Utf8(ClassOf(seen)).c_str());
  return 0;
}

// Presses the window's OK button, as a click on it does, wherever the window is.
int PressOk(const std::wstring& window_class, const std::wstring& caption) {
  HWND window = Find(window_class, caption);
  HWND ok = window != nullptr ? FindWindowExW(window, nullptr, L"Button", L"OK") : nullptr;
  if (ok == nullptr) {
    std::printf("no window\n");
    return 2;
  }
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
  return 0;
}

int FileInfo(const std::wstring& program) {
  const UINT icons = ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0);
  std::string copyright = "none";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  std::string version(size, '\0');
  if (size > 0 && GetFileVersionInfoW(program.c_str(), 0, size, version.data())) {
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(version.data(), L"\\StringFileInfo\\040904b0\\LegalCopyright", &value, &length) && length > 0) {
      copyright = Utf8(static_cast<const wchar_t*>(value));
    }
  }
  std::printf("icons=%u\ncopyright=%s\n", icons, copyright.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "find" && argc > 4) return FindBox(Wide(argv[2]), Wide(argv[3]), std::atoi(argv[4]));
  if (mode == "window" && argc > 2) return DescribeWindow(Wide(argv[2]));
  if (mode == "cover" && argc > 2) return Cover(std::atoi(argv[2]));
  if (mode == "above" && argc > 3) return Above(Wide(argv[2]), Wide(argv[3]));
  if (mode == "ok" && argc > 3) return PressOk(Wide(argv[2]), Wide(argv[3]));
  if (mode == "fileinfo" && argc > 2) return FileInfo(Wide(argv[2]));
  std::fprintf(stderr, "usage: box_probe.exe find|window|cover|above|fileinfo ...\n");
  return 64;
}
