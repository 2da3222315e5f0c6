#include "platform/ui/window_win32.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ui/message_win32.h"
#include "platform/ui/paint_throttle.h"
#include "platform/windows/util_windows.h"

namespace mi {
namespace {

constexpr wchar_t kClassName[] = L"VelquinModuleInstallation";
constexpr wchar_t kTitle[] = L"Velquin Module Installation";
constexpr wchar_t kMessageCaption[] = L"Tesselar";

// Messages from the run to the window's thread.
constexpr UINT kShow = WM_APP + 1;    // show the window and wait for its first activation
constexpr UINT kPaint = WM_APP + 2;   // paint what the run shows now, before answering
constexpr UINT kFinish = WM_APP + 3;  // the run is over: close

// Input the window does not take: keys and mouse clicks, in the window or on its frame.
bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

// The progress window lives on a thread of its own, which does nothing but answer the system:
// it paints, answers "are you still there?", and drops keys and clicks, however long a step of
// the run takes. The run works on the program's main thread and asks the window's thread to
// paint (and waits until it has); its message boxes belong to the main thread.
class Win32Ui : public Win32Window {
 public:
  explicit Win32Ui(StopRequest* stop) : stop_(stop) {
    run_ended_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi_ <= 0) dpi_ = 96;
    heading_ = "Copying files";
    shown_ = {heading_, ""};
    thread_ = std::thread([this] { WindowThread(); });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return created_; });
  }

  ~Win32Ui() override {
    if (run_ended_ != nullptr) SetEvent(run_ended_);
    if (window_ != nullptr) SendMessageW(window_, kFinish, 0, 0);
    if (thread_.joinable()) thread_.join();
    if (run_ended_ != nullptr) CloseHandle(run_ended_);
  }

  int RunOnFirstActivation(const std::function<int()>& run) override {
    if (window_ == nullptr) return run();
    PostMessageW(window_, kShow, 0, 0);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return activated_ || closed_; });
    }
    const int status = run();
    SetEvent(run_ended_);  // a session that is ending may go on
    PaintThrottle::Frame pending;
    if (throttle_.TakePending(&pending)) Paint(pending);
    SendMessageW(window_, kFinish, 0, 0);
    thread_.join();
    window_ = nullptr;
    return status;
  }

  void SetHeading(const std::string& text) override { heading_ = text; }
  void SetDetail(const std::string& text) override { detail_ = text; }

  void Repaint() override {
    PaintThrottle::Frame frames[2];
    const int count = throttle_.Request({heading_, detail_}, PaintThrottle::Clock::now(), frames);
    for (int i = 0; i < count; ++i) Paint(frames[i]);
  }

  void ShowMessage(const std::string& text) override { Show(text, MessageLook::kPlain); }
  void ShowError(const std::string& text) override { Show(text, MessageLook::kError); }

 private:
  // A message box owned by the window, so that it stays above it, which stays above the rest.
  void Show(const std::string& text, MessageLook look) {
    PaintThrottle::Frame pending;
    if (throttle_.TakePending(&pending)) Paint(pending);
    // Closed from outside, or the session or console is going away: nobody is there to close a
    // message box.
    if (stop_ != nullptr && stop_->unattended()) return;
    // Keys pressed while the run worked went to the window, which dropped them: none is left to
    // close this message unread. Those of this thread go too.
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    ShowMessageWin32(window_, kMessageCaption, text, look);
  }

  int Px(int twips) const { return MulDiv(twips, dpi_, 1440); }

  HFONT MakeFont(int hundredths_of_points) {
    return CreateFontW(-MulDiv(hundredths_of_points, dpi_, 7200), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Arial");
  }

  // Shows the frame before returning.
  void Paint(const PaintThrottle::Frame& frame) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shown_ = frame;
    }
    if (window_ != nullptr) SendMessageW(window_, kPaint, 0, 0);
  }

  void WindowThread() {
    heading_font_ = MakeFont(1425);
    detail_font_ = MakeFont(900);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &Win32Ui::Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_MENU);  // the system colour of menu bars
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);
    // No border or title bar, and not in the taskbar; the client area is 4680 by 1920 twips.
    // Above every other window while it runs: with no taskbar button or Alt+Tab entry to bring
    // it back, a click on the desktop would otherwise hide it, and the box it owns, for good.
    const int width = Px(4680), height = Px(1920);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, kTitle, WS_POPUP, x, y, width, height, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), this);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      window_ = window;
      created_ = true;
    }
    changed_.notify_all();
    MSG message;
    while (window != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (IsInput(message.message)) continue;  // the window takes no input
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    DeleteObject(heading_font_);
    DeleteObject(detail_font_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }

  // `name` as it fits in `width`: whole, or with its middle replaced by an ellipsis, keeping
  // its beginning and its end (a page's number and its extension).
  static std::wstring MiddleEllipsis(HDC dc, const std::wstring& name, LONG width) {
    auto fits = [&](const std::wstring& text) {
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      return size.cx <= width;
    };
    if (fits(name)) return name;
    for (size_t keep = name.size(); keep-- > 1;) {
      const size_t head = keep / 2, tail = keep - head;
      std::wstring shortened = name.substr(0, head) + L"\u2026" + name.substr(name.size() - tail);
      if (fits(shortened)) return shortened;
    }
    return L"\u2026";
  }

  // The progress line, "FROM To TO": where it does not fit, each name is shortened in its
  // middle, so that " To " and both names' ends, which tell the pages apart, stay in sight.
  static void DrawDetail(HDC dc, const std::wstring& text, RECT area) {
    constexpr UINT kFlags = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE;
    const LONG width = area.right - area.left;
    const size_t to = text.find(L" To ");
    std::wstring shown = text;
    if (to != std::wstring::npos) {
      const std::wstring middle = L" To ";
      SIZE middle_size{};
      GetTextExtentPoint32W(dc, middle.c_str(), static_cast<int>(middle.size()), &middle_size);
      const LONG half = (width - middle_size.cx) / 2;
      shown = MiddleEllipsis(dc, text.substr(0, to), half) + middle + MiddleEllipsis(dc, text.substr(to + 4), half);
      if (MiddleEllipsis(dc, text, width) == text) shown = text;  // it fits whole
    } else {
      shown = MiddleEllipsis(dc, text, width);
    }
    DrawTextW(dc, shown.c_str(), -1, &area, kFlags);
  }

  void OnPaint(HWND window) {
    PaintThrottle::Frame frame;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      frame = shown_;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT heading{Px(120), Px(240), Px(120) + Px(4335), Px(240) + Px(495)};
    RECT detail{Px(120), Px(1320), Px(120) + Px(4455), Px(1320) + Px(375)};
    HGDIOBJ old = SelectObject(dc, heading_font_);
    DrawTextW(dc, Wide(frame.heading).c_str(), -1, &heading, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, detail_font_);
    DrawDetail(dc, Wide(frame.detail), detail);
    SelectObject(dc, old);
    EndPaint(window, &paint);
  }

  // The run starts on the first activation only (a message box closing activates the window
  // again, which starts nothing).
  void Activated(HWND window) {
    KillTimer(window, 1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (activated_) return;
      activated_ = true;
    }
    changed_.notify_all();
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Ui*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
      switch (message) {
        case kShow:
          ShowWindow(window, SW_SHOWNORMAL);
          UpdateWindow(window);
          SetForegroundWindow(window);
          SetTimer(window, 1, 3000, nullptr);  // a desktop that never activates it still gets its run
          return 0;
        case kPaint:
          InvalidateRect(window, nullptr, TRUE);
          UpdateWindow(window);
          GdiFlush();
          return 0;
        case kFinish:
          self->finishing_ = true;
          DestroyWindow(window);
          return 0;
        case WM_PAINT:
          self->OnPaint(window);
          return 0;
        case WM_ACTIVATE:
          if (LOWORD(wparam) != WA_INACTIVE) self->Activated(window);
          return 0;
        case WM_TIMER:
          self->Activated(window);
          return 0;
        case WM_CLOSE:
          if (self->finishing_) break;
          // Closed from outside (taskkill without /F): the run stops, puts back what it
          // changed, and then ends the window.
          self->StopFromOutside();
          return 0;
        case WM_QUERYENDSESSION:
          if (self->finishing_) break;
          // Logoff or shutdown waits until the run has put back what it changed.
          self->StopFromOutside();
          ShutdownBlockReasonCreate(window, L"Putting back an unfinished installation of course modules");
          return FALSE;
        case WM_ENDSESSION:
          if (wparam && !self->finishing_) {
            // The session ends, whatever was answered: the process ends when this returns, so it
            // returns once the run has put back what it changed.
            self->StopFromOutside();
            self->WaitForRunEnd();
          }
          return 0;
        case WM_DESTROY:
          PostQuitMessage(0);
          return 0;
        default:
          break;
      }
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  void StopFromOutside() {
    if (stop_ != nullptr) stop_->Request(kStoppedStatusWindows, /*unattended=*/true);
  }

  // Waits until the run has ended, meanwhile answering the run's own requests to paint.
  void WaitForRunEnd() {
    for (;;) {
      const DWORD woke = MsgWaitForMultipleObjects(1, &run_ended_, FALSE, INFINITE, QS_SENDMESSAGE);
      if (woke != WAIT_OBJECT_0 + 1) return;
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers what was sent
    }
  }

  StopRequest* stop_;
  HANDLE run_ended_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool created_ = false, activated_ = false, closed_ = false;
  HWND window_ = nullptr;
  int dpi_ = 96;
  HFONT heading_font_ = nullptr;
  HFONT detail_font_ = nullptr;
  bool finishing_ = false;
  std::string heading_, detail_;
  PaintThrottle::Frame shown_;  // under mutex_: what the window paints
  PaintThrottle throttle_;
};

}  // namespace

std::unique_ptr<Win32Window> MakeWin32Window(StopRequest* stop) { return std::make_unique<Win32Ui>(stop); }

}  // namespace mi
