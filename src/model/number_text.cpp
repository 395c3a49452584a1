#include "model/number_text.h"

#include <cmath>

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace vek {

namespace {

// A C-locale object shared by all threads; uselocale switches only the calling thread.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

std::string_view Trim(std::string_view t) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return t;
}

}  // namespace

std::string CFormat(const char* format, ...) {
  const locale_t previous = uselocale(CLocale());
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    out.clear();
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, copy);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(copy);
  uselocale(previous);
  return out;
}

std::string FormatExact(double v) {
  // printf writes the sign of a NaN ("-nan"); a NaN has no sign worth showing, and every writer of
  // the program spells it "nan".
  return std::isnan(v) ? std::string("nan") : CFormat("%.17g", v);
}

std::optional<double> ParseDouble(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes a minus of its own, so "+-1" would otherwise read as -1.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves v untouched on overflow or underflow; re-read with strtod in the C
    // locale so that "1e999" becomes inf and "1e-999" becomes 0, as a C program would read them.
    const std::string copy(text);
    const locale_t previous = uselocale(CLocale());
    v = std::strtod(copy.c_str(), nullptr);
    uselocale(previous);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return v;
}

std::optional<int> ParseInt(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes a minus of its own, so "+-1" would otherwise read as -1.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseSiValue(std::string_view text) {
  text = Trim(text);
  struct Prefix {
    std::string_view letter;
    double factor;
  };
  static constexpr Prefix kPrefixes[] = {{"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"\xC2\xB5", 1e-6},
                                         {"m", 1e-3},  {"k", 1e3},  {"M", 1e6},  {"G", 1e9}};
  for (const Prefix& p : kPrefixes) {
    if (text.size() > p.letter.size() && text.ends_with(p.letter)) {
      const auto mantissa = ParseDouble(text.substr(0, text.size() - p.letter.size()));
      // "inf" ends with no prefix letter, "nan" neither; a bare "m" is no number.
      if (mantissa) return *mantissa * p.factor;
    }
  }
  return ParseDouble(text);
}

}  // namespace vek
