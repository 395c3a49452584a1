/*
 * Turns the bytes of a text written by another program into UTF-8 by picking one decoding. A byte
 * order mark decides first. Without one, the pattern of zero bytes in the first bytes can pick
 * UTF-16. Otherwise valid UTF-8 is kept as it is, and anything else is mapped byte by byte through
 * Cp1252ToUnicode. The UTF-16 path and the Windows-1252 path both build their output with
 * AppendUtf8.
 */
#include "bode/text_decoding.h"

#include <algorithm>
#include <cstddef>

#include "model/utf8_text.h"

namespace vek {

namespace {

unsigned char Byte(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Reads 16-bit units in the given byte order and joins a high surrogate (D800–DBFF) with a
// following low one (DC00–DFFF). For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600.
std::string DecodeUtf16(std::string_view bytes, bool littleEndian) {
  std::string out;
  out.reserve(bytes.size() / 2 + 4);
  const auto unit = [&](std::size_t i) -> char32_t {
    const unsigned lo = Byte(bytes, littleEndian ? i : i + 1);
    const unsigned hi = Byte(bytes, littleEndian ? i + 1 : i);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    // i + 3 < size makes sure both bytes of the next unit exist before they are read.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
  }
  // An odd last byte is half a unit and becomes U+FFFD.
  if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

// Lead bytes C0, C1 and F5 to FF are refused at once. C0 and C1 could only start overlong two-byte
// forms, and F5 and above would lie beyond U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = Byte(s, i);
    std::size_t follow = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      follow = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      follow = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      follow = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Refuses a sequence cut off by the end of the text. For example, follow 1 at i = size - 1
    // gives i + 1 >= size.
    if (i + follow >= s.size()) return false;
    for (std::size_t k = 1; k <= follow; ++k) {
      const unsigned char d = Byte(s, i + k);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8.
    if ((follow == 2 && cp < 0x800) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += follow + 1;
  }
  return true;
}

// Zeros in every other byte of the first few hundred bytes: UTF-16 without a byte order mark.
// Returns 1 for little endian, 2 for big endian, 0 for neither.
int GuessUtf16(std::string_view bytes) {
  // Looks at no more than 512 bytes, rounded down to an even count so that every pair is whole.
  const std::size_t n = std::min<std::size_t>(bytes.size() & ~std::size_t{1}, 512);
  if (n < 4) return 0;
  std::size_t evenZeros = 0;
  std::size_t oddZeros = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    if (Byte(bytes, i) == 0) ++evenZeros;
    if (Byte(bytes, i + 1) == 0) ++oddZeros;
  }
  const std::size_t pairs = n / 2;
  // For 256 pairs, little endian needs at least 205 odd zeros (2050 >= 2048) and at most 25 even
  // zeros (250 < 256).
  if (oddZeros * 10 >= pairs * 8 && evenZeros * 10 < pairs) return 1;
  if (evenZeros * 10 >= pairs * 8 && oddZeros * 10 < pairs) return 2;
  return 0;
}

}  // namespace

std::string DecodeForeignText(std::string_view bytes) {
  // A UTF-8 mark is only stripped. The rest still goes through the UTF-8 check and may fall back
  // to Windows-1252.
  if (bytes.size() >= 3 && Byte(bytes, 0) == 0xEF && Byte(bytes, 1) == 0xBB && Byte(bytes, 2) == 0xBF)
    bytes.remove_prefix(3);
  else if (bytes.size() >= 2 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xFE)
    return DecodeUtf16(bytes.substr(2), true);
  else if (bytes.size() >= 2 && Byte(bytes, 0) == 0xFE && Byte(bytes, 1) == 0xFF)
    return DecodeUtf16(bytes.substr(2), false);
  else if (const int utf16 = GuessUtf16(bytes); utf16 != 0)
    return DecodeUtf16(bytes, utf16 == 1);

  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  // Every byte maps on its own, so this path cannot fail.
  for (const char c : bytes) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace vek
