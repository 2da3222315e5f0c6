// Text for the person on Windows, in a window that waits for OK: a message box where the text
// fits the screen comfortably, and otherwise a window of the same caption whose body scrolls
// while its last paragraph (a check's verdict, a run's outcome) and its OK button stay in sight.
#pragma once

#include <string>

// <windows.h> stays out of this header: it names DeleteFile and the like as macros, which would
// rename the file system's methods where this header is included.
struct HWND__;

namespace mi {

// What a text is to the person, which decides how it is shown.
enum class MessageLook {
  kPlain,    // a notice, or the missing shell's message: a message box without an icon
  kError,    // a refusal or a failure: a message box with the error icon
  kColumns,  // laid out in columns with spaces (the help, a check's report): the report window,
             // whose font keeps them in line
};

// Shows `text` (UTF-8, lines ending in '\n') with the caption `caption`, owned by `owner` (may
// be null: it is then kept above every other window and brought to the foreground), and returns
// once it is closed: by OK, Enter, Escape or its close box. Text of a box that would not fit a
// small screen goes to the report window too.
void ShowMessageWin32(HWND__* owner, const wchar_t* caption, const std::string& text,
                      MessageLook look = MessageLook::kPlain);

}  // namespace mi
