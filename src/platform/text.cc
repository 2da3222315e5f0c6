/*
 * Converts between UTF-8, UTF-16 and Windows-1252 and spells out control characters. AppendUtf8 is
 * the one encoder: the Windows-1252 and UTF-16 readers turn bytes into code points and hand them
 * to it. Of the two UTF-8 decoders, DecodeUtf8 checks every byte and reports failure, while
 * NextCodePoint, on which Utf8ToUtf16Le runs, checks only for the end of the text and relies on
 * valid input. No function keeps state between calls.
 */
#include "platform/text.h"

namespace mi {

// `i` must be inside `bytes`: the first byte is read without a check.
std::optional<char32_t> DecodeUtf8(std::string_view bytes, size_t i, size_t* length) {
  const auto c = static_cast<unsigned char>(bytes[i]);
  *length = 1;
  if (c < 0x80) return c;
  size_t extra = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 are left out because they could only start overlong forms of codes below 0x80.
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, code = c & 0x0F;
    if (c == 0xE0) low = 0xA0;   // no overlong form
    if (c == 0xED) high = 0x9F;  // no surrogate
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, code = c & 0x07;
    if (c == 0xF0) low = 0x90;   // no overlong form
    if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return std::nullopt;  // a continuation byte, or a byte that starts no sequence
  }
  for (size_t k = 1; k <= extra; ++k) {
    // On failure `*length` counts the bytes accepted so far: E2 82 41 gives 2, so the caller
    // resumes at 41.
    if (i + k >= bytes.size()) return std::nullopt;
    const auto d = static_cast<unsigned char>(bytes[i + k]);
    if (d < low || d > high) return std::nullopt;
    // The narrowed range holds for the second byte only; later ones may be any continuation byte.
    low = 0x80, high = 0xBF;
    // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (d & 0x3F);
    *length = k + 1;
  }
  return code;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0, length = 0; i < bytes.size(); i += length) {
    if (!DecodeUtf8(bytes, i, &length)) return false;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  // Code points of 0x80..0x9F in Windows-1252; 0 marks the five unassigned bytes, which are
  // kept as the C1 control of the same number, as Windows itself maps them.
  static const unsigned short kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    unsigned code = c;
    // Bytes from 0xA0 up already equal their code points: 0xE9 stays U+00E9 and is written as C3
    // A9.
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0) code = kHigh[c - 0x80];
    AppendUtf8(out, code);
  }
  return out;
}

// Does not check `code`: a surrogate would be written as three bytes, so callers must keep them
// out.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}


std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  auto unit = [&](size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  };
  std::string out;
  out.reserve(bytes.size());
  // An odd last byte forms no unit and is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

// `*pos` must be inside the text. After a sequence cut short it lies beyond the end, so loops must
// test with `<`, not `!=`.
char32_t NextCodePoint(std::string_view utf8, size_t* pos) {
  const auto c = static_cast<unsigned char>(utf8[*pos]);
  const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
  // bytes.
  char32_t code = extra == 0 ? c : (c & (0x3F >> extra));
  for (size_t k = 1; k <= extra && *pos + k < utf8.size(); ++k) code = (code << 6) | (utf8[*pos + k] & 0x3F);
  *pos += extra + 1;
  return code;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  auto put = [&](char16_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < utf8.size();) {
    char32_t code = NextCodePoint(utf8, &i);
    if (code >= 0x10000) {
      // The 20 bits left are split in halves: U+1F600 leaves 0xF600, giving D83D and DE00.
      code -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (code >> 10)));
      put(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      put(static_cast<char16_t>(code));
    }
  }
  return out;
}

std::string DecodeMarkedText(std::string_view bytes, bool* unicode) {
  *unicode = true;
  // Text shorter than a mark yields a shorter piece, which matches none.
  if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16ToUtf8(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16ToUtf8(bytes.substr(2), true);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  *unicode = false;
  return std::string(bytes);
}

namespace {
// Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 letters
// would count as controls.
bool IsControl(char c) { return (static_cast<unsigned char>(c) < 0x20) || c == '\x7F'; }
}  // namespace

bool HasControl(std::string_view text) {
  for (char c : text) {
    if (IsControl(c)) return true;
  }
  return false;
}

std::string ShownText(std::string_view text, bool keep_line_breaks) {
  if (!HasControl(text)) return std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    // Only '\n' can be kept: a CR LF still shows its CR as \x0D.
    if (!IsControl(c) || (keep_line_breaks && c == '\n')) {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

}  // namespace mi
