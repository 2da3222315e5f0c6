// Text of the module list in the form the rest of the installer uses for names and paths: UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mi {

// One line of the module list as UTF-8, the installer's text on every platform: taken as it is
// where it is valid UTF-8, and otherwise read as a list saved in the ANSI code page (the
// system's on Windows, Windows-1252 on POSIX).
std::string ModuleListLineToText(std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);

// The code point that starts at `*pos` of UTF-8 text, moving `*pos` past it (a sequence cut
// short by the end of the text ends there).
char32_t NextCodePoint(std::string_view utf8, size_t* pos);

// The code point of the UTF-8 sequence that starts at `bytes[i]`, checked as RFC 3629 has it (no
// overlong form, surrogate or code past U+10FFFF), setting `*length` to the bytes it takes.
// Nothing where the bytes there are no such sequence, with `*length` the longest start of a
// well-formed one (at least one byte): a reader that replaces each broken sequence once reads
// what follows it on its own, as Unicode recommends.
std::optional<char32_t> DecodeUtf8(std::string_view bytes, size_t i, size_t* length);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// UTF-16 (without its byte order mark) as UTF-8; a unit that pairs with nothing becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian);
// UTF-8 as UTF-16 little-endian, without a byte order mark.
std::string Utf8ToUtf16Le(std::string_view utf8);

// Text saved by Windows' own tools: UTF-16 with its mark (either order) or UTF-8 with its mark,
// as UTF-8 without the mark; `unicode` says whether it was one of them. Other bytes as they are.
std::string DecodeMarkedText(std::string_view bytes, bool* unicode);

// Text as it may be shown on a terminal or written to a log: each control character (other than
// a line break where `keep_line_breaks`) as \xNN, so that a name cannot move the cursor, erase
// what was shown, or start a line of its own.
std::string ShownText(std::string_view text, bool keep_line_breaks);
// Whether `text` holds a control character (C0, or DEL).
bool HasControl(std::string_view text);

}  // namespace mi
