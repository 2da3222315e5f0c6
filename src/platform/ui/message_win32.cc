#include "platform/ui/message_win32.h"

#include <algorithm>

#include "platform/windows/util_windows.h"

namespace mi {
namespace {

constexpr wchar_t kReportClass[] = L"VelquinModuleInstallationReport";
constexpr int kBodyId = 100;
constexpr int kVerdictId = 101;

// The body and the last paragraph of `text`, each with CR LF line ends, as an edit control
// shows them. The last paragraph is what follows the last blank line, or the last line.
struct Parts {
  std::wstring body, verdict;
};

std::wstring WithCrLf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 16);
  for (wchar_t c : text) {
    if (c == L'\n') out += L'\r';
    if (c != L'\r') out += c;
  }
  return out;
}

Parts Split(std::wstring text) {
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  size_t cut = text.rfind(L"\n\n");
  size_t skip = 2;
  if (cut == std::wstring::npos) {
    cut = text.rfind(L'\n');
    skip = 1;
  }
  if (cut == std::wstring::npos) return {L"", text};
  return {WithCrLf(text.substr(0, cut)), WithCrLf(text.substr(cut + skip))};
}

// What the window's procedure tells the loop that waits for it.
struct Report {
  bool closed = false;
};

LRESULT CALLBACK ReportProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* report = reinterpret_cast<Report*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
      break;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) DestroyWindow(window);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_CTLCOLORSTATIC:
      // The read-only body on the window's own background, as a message box shows its text.
      SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_DESTROY:
      if (report != nullptr) report->closed = true;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The height `text` takes in `font` at `width` pixels, its lines wrapped at words.
int TextHeight(HDC dc, HFONT font, const std::wstring& text, int width) {
  HGDIOBJ old = SelectObject(dc, font);
  RECT area{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  SelectObject(dc, old);
  return area.bottom - area.top;
}

void ShowReport(HWND owner, const wchar_t* caption, const Parts& parts, HFONT font, const RECT& work, int dpi,
                bool columns) {
  auto px = [dpi](int at96) { return MulDiv(at96, dpi, 96); };
  const int margin = px(12), gap = px(10), button_width = px(88), button_height = px(26);
  // About 90 characters wide, at most four fifths of the screen.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  const int work_width = work.right - work.left, work_height = work.bottom - work.top;
  const int scroll = GetSystemMetrics(SM_CXVSCROLL);
  // Text in columns as wide as its longest line, so that none of them wraps.
  size_t longest = 0;
  for (size_t start = 0; start < parts.body.size();) {
    size_t end = parts.body.find(L'\r', start);
    if (end == std::wstring::npos) end = parts.body.size();
    longest = std::max(longest, end - start);
    start = end + 2;
  }
  const int wanted = columns ? static_cast<int>(longest + 2) * static_cast<int>(metrics.tmAveCharWidth) + scroll + px(8)
                             : static_cast<int>(metrics.tmAveCharWidth) * 90;
  const int text_width = std::min(wanted, work_width * 4 / 5 - 2 * margin);
  const int verdict_height = TextHeight(dc, font, parts.verdict, text_width);
  const int body_needed = TextHeight(dc, font, parts.body, text_width - scroll - px(8)) + px(8);
  ReleaseDC(nullptr, dc);

  RECT frame{0, 0, text_width + 2 * margin, 0};
  AdjustWindowRectEx(&frame, WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  const int chrome = (frame.bottom - frame.top);
  const int fixed = chrome + margin + gap + verdict_height + gap + button_height + margin;
  // The body as tall as it needs, up to what leaves the whole window inside the work area.
  const int body_height = std::max(px(60), std::min(body_needed, work_height * 9 / 10 - fixed));
  const int width = frame.right - frame.left, height = fixed + body_height;
  const int x = work.left + (work_width - width) / 2, y = work.top + std::max(0, (work_height - height) / 2);

  Report report;
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kReportClass, caption, WS_CAPTION | WS_SYSMENU, x, y,
                                width, height, owner, nullptr, GetModuleHandleW(nullptr), &report);
  if (window == nullptr) {
    MessageBoxW(owner, (parts.body + L"\r\n\r\n" + parts.verdict).c_str(), caption,
                MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
    return;
  }
  RECT client{};
  GetClientRect(window, &client);
  const int inner = client.right - 2 * margin;
  HWND body = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", parts.body.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                              margin, margin, inner, body_height, window, reinterpret_cast<HMENU>(kBodyId), nullptr, nullptr);
  HWND verdict = CreateWindowExW(0, L"STATIC", parts.verdict.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                 margin, margin + body_height + gap, inner, verdict_height, window,
                                 reinterpret_cast<HMENU>(kVerdictId), nullptr, nullptr);
  HWND ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                            client.right - margin - button_width, client.bottom - margin - button_height, button_width,
                            button_height, window, reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
  for (HWND child : {body, verdict, ok}) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The owner (the progress window, on a thread of its own) takes no input anyway.
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(ok);  // Enter closes it, as it closes a message box
  MSG message;
  while (!report.closed && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
}

}  // namespace

void ShowMessageWin32(HWND__* owner, const wchar_t* caption, const std::string& text, MessageLook look) {
  const std::wstring wide = Wide(text);
  HMONITOR monitor = MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfoW(monitor, &info)) work = info.rcWork;

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW face = metrics.lfMessageFont;
  // Whether the text is in columns is the caller's to say: spaces alone do not tell it (two
  // after a full stop are no column).
  const bool columns = look == MessageLook::kColumns;
  if (columns) {
    // The message font's size, in a face of fixed pitch.
    face.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    wcscpy_s(face.lfFaceName, L"Consolas");
  }
  HFONT font = CreateFontIndirectW(&face);
  // A message box wraps its text at about two thirds of the screen and grows with it: where
  // the text would take more than half the screen's height there, its end (and its OK button)
  // would run off a small screen.
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  if (dpi <= 0) dpi = 96;
  const int height = TextHeight(dc, font, wide, (work.right - work.left) * 2 / 3);
  ReleaseDC(nullptr, dc);
  // A message box has its own font: text in columns goes to the window, whose font keeps them.
  if (!columns && height <= (work.bottom - work.top) / 2) {
    // Above every other window, in front: a click elsewhere never hides what waits for the person.
    const UINT icon = look == MessageLook::kError ? MB_ICONERROR : 0;
    MessageBoxW(owner, wide.c_str(), caption, MB_OK | icon | MB_TOPMOST | MB_SETFOREGROUND);
  } else {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &ReportProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = kReportClass;
    RegisterClassW(&window_class);  // a second time fails harmlessly: the class is there
    ShowReport(owner, caption, Split(wide), font, work, dpi, columns);
  }
  DeleteObject(font);
}

}  // namespace mi
