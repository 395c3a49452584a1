#pragma once

#include <string>
#include <string_view>

namespace vek {

// The number text shared by the edit box and the value combo: how a value is written, how a text is
// read back, when a typed text counts as a new entry, and the binding state the page sets. It holds
// no widget, so both controls keep one and the rules live in one place.
class CEditExArg {
 public:
  // Notification flags word.
  static constexpr int kFlagEntered = 2;  // a value was entered
  static constexpr int kFlagRefresh = 1;  // edit box left; rewrite it
  static constexpr int kKindTyped = 0;    // value kinds of the combo (also flag bits)
  static constexpr int kKindCalculated = 0x8000;
  static constexpr int kKindLowerPreferred = 0x4000;
  static constexpr int kKindUpperPreferred = 0x2000;

  static constexpr std::string_view kNotApplicableText = "n/a";

  explicit CEditExArg(int decimals) : m_decimals(decimals) {}

  // --- writing ---
  // value / scale with the decimals ("%f" for -1), trailing zeros and then a trailing point removed.
  std::string Format(double value) const;
  // Remembers value exactly and returns its text.
  std::string FormatAndRemember(double value);
  double exactValue() const { return m_exact; }

  // --- reading ---
  // Edit box: a text containing '#' gives the remembered value; otherwise the leading number times
  // the scale.
  double ReadEditText(std::string_view text) const;
  // Combo: trimmed text; "-1.#..." is minus infinity, "1.#..." plus infinity; otherwise the leading
  // number (so a "(Default)" suffix is ignored) times the scale.
  double ReadComboText(std::string_view text) const;

  // --- committing ---
  // A text change: true when the text became the committed one (not "n/a", and different from the
  // committed text or nothing committed before). The caller then notifies when bound.
  bool CommitTyped(const std::string& text);
  // A text the program shows (or a choice that always counts): it becomes the committed text.
  void SetCommitted(const std::string& text);
  const std::string& committed() const { return m_committed; }
  const std::string& previousCommitted() const { return m_previous; }
  bool hasCommitted() const { return m_hasCommitted; }

  // --- flags word ---
  void AddFlags(int flags) { m_flags |= flags; }
  int TakeFlags() {
    const int f = m_flags;
    m_flags = 0;
    return f;
  }
  int flags() const { return m_flags; }

  // --- binding state ---
  int ordinal = -1;
  bool bound = false;
  bool refreshOnLeave = false;
  bool notApplicable = false;

  double scale() const { return m_scale; }
  void SetScale(double scale) { m_scale = scale; }
  int decimals() const { return m_decimals; }
  void SetDecimals(int decimals) { m_decimals = decimals; }

  // A range applies only when min and max differ.
  void SetRange(double min, double max);
  bool rangeCheck() const { return m_rangeCheck; }
  double rangeMin() const { return m_min; }
  double rangeMax() const { return m_max; }
  bool OutOfRange(double value) const;

 private:
  double m_scale = 1.0;
  int m_decimals;
  double m_exact = 0.0;
  bool m_rangeCheck = false;
  double m_min = 0.0;
  double m_max = 0.0;
  std::string m_committed;
  std::string m_previous;
  bool m_hasCommitted = false;
  int m_flags = 0;
};

// Removes trailing '0' characters and then a trailing '.' from a text holding a decimal point
// ("2.500" -> "2.5", "3.000" -> "3"); a text without a point is returned as it is.
std::string TrimTrailingZeros(std::string text);

// The number at the start of text (after blanks): sign, digits, point, digits, exponent, or the
// words inf/infinity/nan that the formatter writes for non-finite values. Reading stops at the first
// character that cannot belong to the number; a text that does not start with a number gives 0.
double LeadingNumber(std::string_view text);

}  // namespace vek
