#include "spice/log_decoding.h"

#include <cstdint>

#include "model/utf8_text.h"

namespace vek {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at pos (advancing pos); false for an invalid sequence, which then
// covers one byte. Overlong forms, surrogates and values above U+10FFFF are invalid.
bool NextUtf8(std::string_view s, std::size_t& pos, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    cp = b0;
    ++pos;
    return true;
  }
  std::size_t n = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    ++pos;
    return false;
  }
  if (pos + n > s.size()) {
    ++pos;
    return false;
  }
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += n;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t pos = 0;
  char32_t cp = 0;
  while (pos < s.size())
    if (!NextUtf8(s, pos, cp)) return false;
  return true;
}

std::string DecodeUtf16(std::string_view s, bool littleEndian) {
  std::string out;
  out.reserve(s.size() / 2 + s.size() / 8);
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(s[littleEndian ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(s[littleEndian ? i + 1 : i]);
    return static_cast<char32_t>(lo | (hi << 8));
  };
  std::size_t i = 0;
  while (i + 1 < s.size()) {
    const char32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < s.size()) {
        const char32_t v = unit(i);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          i += 2;
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
          continue;
        }
      }
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (i < s.size()) AppendUtf8(out, kReplacement);  // half a unit: the file was cut off
  return out;
}

std::string DecodeCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else if (b < 0xA0) {
      AppendUtf8(out, Cp1252ToUnicode(b));
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

}  // namespace

LogEncoding DetectLogEncoding(std::string_view bytes, std::size_t* bomLength) {
  std::size_t bom = 0;
  LogEncoding enc = LogEncoding::kCp1252;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bom = 3;
    enc = LogEncoding::kUtf8;
  } else if (bytes.starts_with("\xFF\xFE")) {
    bom = 2;
    enc = LogEncoding::kUtf16Le;
  } else if (bytes.starts_with("\xFE\xFF")) {
    bom = 2;
    enc = LogEncoding::kUtf16Be;
  } else {
    std::size_t oddNul = 0;
    std::size_t evenNul = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      if (bytes[i] == '\0') ++evenNul;
      if (bytes[i + 1] == '\0') ++oddNul;
    }
    const std::size_t pairs = bytes.size() / 2;
    if (pairs > 0 && oddNul * 2 >= pairs && oddNul > evenNul) {
      enc = LogEncoding::kUtf16Le;
    } else if (IsValidUtf8(bytes)) {
      enc = LogEncoding::kUtf8;
    }
  }
  if (bomLength) *bomLength = bom;
  return enc;
}

std::string DecodeLogText(std::string_view bytes) {
  std::size_t bom = 0;
  const LogEncoding enc = DetectLogEncoding(bytes, &bom);
  bytes.remove_prefix(bom);
  switch (enc) {
    case LogEncoding::kUtf16Le:
      return DecodeUtf16(bytes, true);
    case LogEncoding::kUtf16Be:
      return DecodeUtf16(bytes, false);
    case LogEncoding::kUtf8:
      // A byte-order mark announced UTF-8 but the text may still be damaged: keep it valid.
      return IsValidUtf8(bytes) ? std::string(bytes) : DecodeCp1252(bytes);
    case LogEncoding::kCp1252:
      break;
  }
  return DecodeCp1252(bytes);
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    if (!NextUtf8(text, pos, cp)) {
      out += '?';
    } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
    } else {
      char byte = '?';
      for (int i = 0; i < 32; ++i)
        if (Cp1252ToUnicode(static_cast<unsigned char>(0x80 + i)) == cp) byte = static_cast<char>(0x80 + i);
      out += byte;
    }
  }
  return out;
}

}  // namespace vek
