// Asks the installer's window, as Windows does before it calls a program "not responding",
// whether it answers: WM_NULL with a time-out, every 100 ms until the window goes. Prints how
// many times it was asked, the longest answer in milliseconds, how many answers took over a
// second, and how often it did not answer within 5 s (when Windows takes a window for hung) or
// IsHungAppWindow said so. Fails on the last two.
//
//   window_probe.exe SECONDS_TO_WAIT_FOR_THE_WINDOW
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int wait = argc > 1 ? std::atoi(argv[1]) : 30;
  HWND window = nullptr;
  for (int i = 0; i < wait * 20 && window == nullptr; ++i) {
    window = FindWindowW(L"VelquinModuleInstallation", nullptr);
    if (window == nullptr) Sleep(50);
  }
  if (window == nullptr) {
    std::printf("no window\n");
    return 2;
  }
  int asked = 0, unanswered = 0, hung = 0, slow = 0;
  long longest = 0;
  while (IsWindow(window)) {
    const auto start = std::chrono::steady_clock::now();
    DWORD_PTR result = 0;
    const LRESULT answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (!IsWindow(window)) break;
    ++asked;
    if (!answered) ++unanswered;
    if (IsHungAppWindow(window)) ++hung;
    if (ms > 1000) ++slow;
    if (ms > longest) longest = ms;
    Sleep(100);
  }
  std::printf("asked %d times, longest answer %ld ms, %d over 1 s, unanswered within 5 s %d, hung %d\n", asked,
              longest, slow, unanswered, hung);
  return unanswered == 0 && hung == 0 ? 0 : 1;
}
