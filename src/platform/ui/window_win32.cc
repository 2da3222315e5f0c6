#include "platform/ui/paint_throttle.h"
#include "platform/windows/util_windows.h"
#include "platform/ui/window_win32.h"

#include <string>

namespace mi {
namespace {

constexpr char kClassName[] = "VelquinModuleInstallation";
constexpr char kTitle[] = "Velquin Module Installation";
constexpr char kMessageCaption[] = "Tesselar";

class Win32Ui : public Win32Window {
 public:
  Win32Ui() {
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi_ <= 0) dpi_ = 96;
    heading_font_ = MakeFont(1425);
    detail_font_ = MakeFont(900);

    WNDCLASSA window_class{};
    window_class.lpfnWndProc = &Win32Ui::Procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_MENU);  // the system colour of menu bars
    window_class.lpszClassName = kClassName;
    RegisterClassA(&window_class);

    // No border or title bar, and not in the taskbar; the client area is 4680 by 1920 twips.
    const int width = Px(4680), height = Px(1920);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, kTitle, WS_POPUP, x, y, width, height, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
    heading_ = "Copying files";
    shown_ = {heading_, ""};
  }

  ~Win32Ui() override {
    if (window_) DestroyWindow(window_);
    DeleteObject(heading_font_);
    DeleteObject(detail_font_);
  }

  int RunOnFirstActivation(const std::function<int()>& run) override {
    run_ = &run;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
    SetTimer(window_, 1, 3000, nullptr);  // a desktop that never activates it still gets its run
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    return exit_code_;
  }

  void SetHeading(const std::string& text) override { heading_ = text; }
  void SetDetail(const std::string& text) override { detail_ = text; }

  void Repaint() override {
    PaintThrottle::Frame frames[2];
    const int count = throttle_.Request({heading_, detail_}, PaintThrottle::Clock::now(), frames);
    for (int i = 0; i < count; ++i) Paint(frames[i]);
  }

  void ShowMessage(const std::string& text) override {
    PaintThrottle::Frame pending;
    if (throttle_.TakePending(&pending)) Paint(pending);
    MessageBoxA(window_, text.c_str(), kMessageCaption, MB_OK);
  }

 private:
  int Px(int twips) const { return MulDiv(twips, dpi_, 1440); }

  HFONT MakeFont(int hundredths_of_points) {
    return CreateFontA(-MulDiv(hundredths_of_points, dpi_, 7200), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
  }

  // Shows the frame before returning: the window is painted at once, not when the run next
  // returns to the message loop (it does not, until it ends).
  void Paint(const PaintThrottle::Frame& frame) {
    shown_ = frame;
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    GdiFlush();
  }

  void OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT heading{Px(120), Px(240), Px(120) + Px(4335), Px(240) + Px(495)};
    RECT detail{Px(120), Px(1320), Px(120) + Px(4455), Px(1320) + Px(375)};
    HGDIOBJ old = SelectObject(dc, heading_font_);
    DrawTextA(dc, shown_.heading.c_str(), -1, &heading, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, detail_font_);
    DrawTextA(dc, shown_.detail.c_str(), -1, &detail, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
    EndPaint(window_, &paint);
  }

  void Start() {
    if (started_) return;  // an activation during the run (a message box closing) starts nothing
    started_ = true;
    KillTimer(window_, 1);
    exit_code_ = (*run_)();
    PaintThrottle::Frame pending;
    if (throttle_.TakePending(&pending)) Paint(pending);
    DestroyWindow(window_);
    window_ = nullptr;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Ui*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr) {
      switch (message) {
        case WM_PAINT:
          self->OnPaint();
          return 0;
        case WM_ACTIVATE:
          if (LOWORD(wparam) != WA_INACTIVE && self->run_ != nullptr) self->Start();
          return 0;
        case WM_TIMER:
          if (self->run_ != nullptr) self->Start();
          return 0;
        case WM_DESTROY:
          PostQuitMessage(0);
          return 0;
        default:
          break;
      }
    }
    return DefWindowProcA(window, message, wparam, lparam);
  }

  HWND window_ = nullptr;
  int dpi_ = 96;
  HFONT heading_font_ = nullptr;
  HFONT detail_font_ = nullptr;
  std::string heading_, detail_;
  PaintThrottle::Frame shown_;
  PaintThrottle throttle_;
  const std::function<int()>* run_ = nullptr;
  bool started_ = false;
  int exit_code_ = 0;
};

}  // namespace

std::unique_ptr<Win32Window> MakeWin32Window() { return std::make_unique<Win32Ui>(); }


}  // namespace mi
