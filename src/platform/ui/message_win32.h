// Text for the person on Windows, in a window that waits for OK: a message box where the text
// fits the screen comfortably, and otherwise a window of the same caption whose body scrolls
// while its last paragraph (a check's verdict, a run's outcome) and its OK button stay in sight.
#pragma once

#include <string>

// <windows.h> stays out of this header: it names DeleteFile and the like as macros, which would
// rename the file system's methods where this header is included.
struct HWND__;

namespace mi {

// Shows `text` (UTF-8, lines ending in '\n') with the caption `caption`, owned by `owner` (may
// be null), and returns once it is closed: by OK, Enter, Escape or its close box.
void ShowMessageWin32(HWND__* owner, const wchar_t* caption, const std::string& text);

}  // namespace mi
