/*
 * Checks the widget-free number handling of CEditExArg and the E96 lookup of NearestE96. Each data
 * function lists rows, and its test fetches the columns, builds a CEditExArg, and compares.
 * CEditExArg is checked on the text it shows for a value at a given scale and decimals, on the
 * number it reads back from edit-box and combo text, on which typed texts count as new commits,
 * and on when a range applies. SameNumber compares doubles with a relative tolerance, so a value
 * scaled back, such as 15.5 × 0.001, still matches 0.0155.
 */
#include <QTest>
#include <cmath>
#include <limits>

#include "ui/controls/numeric_text.h"
#include "ui/controls/preferred_values.h"

using namespace vek;

// The widget-free rules: number text, reading text back, committing, range, preferred values.
class NumericTextTest : public QObject {
  Q_OBJECT
 private slots:
  void FormatsShownValue_data();
  void FormatsShownValue();
  void ReadsLeadingNumber_data();
  void ReadsLeadingNumber();
  void ReadsFormatterFormsOfInfinity();
  void CommitsOnlyChangedTexts();
  void RangeAppliesOnlyWhenLimitsDiffer_data();
  void RangeAppliesOnlyWhenLimitsDiffer();
  void NearestE96_data();
  void NearestE96();
  void NearestE96OfNonFiniteHasNoNeighbours();
};

namespace {

// Infinity is used both as an input and as an expected result, in the formatting, reading and E96
// rows.
constexpr double kInf = std::numeric_limits<double>::infinity();

// NaN matches only NaN, and infinities must match exactly, sign included. Finite values may differ
// by 1e-12 of the larger magnitude: for 0.0155 that is about 1.6e-14, which absorbs the last-bit
// error of multiplying 15.5 by 0.001.
bool SameNumber(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  // When both values are zero the allowed difference is zero, but fabs(0 - (-0)) is also zero, so
  // 0 and -0 still count as the same.
  return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

// The shown text is the value divided by the scale, rounded to the decimals, with -1 meaning the
// default six-decimal format. Trailing zeros are then dropped, and the point goes too once nothing
// follows it.
void NumericTextTest::FormatsShownValue_data() {
  QTest::addColumn<double>("scale");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  // 0.0155 / 0.001 is 15.499999999999998 in binary: the rounding of "%f" must give 15.5.
  QTest::newRow("milli, default format") << 0.001 << -1 << 0.0155 << "15.5";
  // Three decimals give "15.500", and trimming leaves the same text as the default format.
  QTest::newRow("milli, combo's 3 decimals") << 0.001 << 3 << 0.0155 << "15.5";
  QTest::newRow("trailing zeros") << 1.0 << 3 << 2.5 << "2.5";
  // "3.000" loses its zeros and then its point.
  QTest::newRow("point goes with the zeros") << 1.0 << 3 << 3.0 << "3";
  // With 0 decimals there is no point, so the zeros of 100 are part of the integer and must not be
  // trimmed.
  QTest::newRow("no point, zeros stay") << 1.0 << 0 << 100.0 << "100";
  QTest::newRow("default format keeps six decimals") << 1.0 << -1 << 1.2345678 << "1.234568";
  // 15200 / 1000 gives 15.2 with three decimals, "15.200", trimmed to "15.2".
  QTest::newRow("kilo") << 1000.0 << 3 << 15200.0 << "15.2";
  QTest::newRow("rounded to decimals") << 1.0 << 2 << 0.125001 << "0.13";
  QTest::newRow("infinity") << 1.0 << -1 << kInf << "inf";
  // Dividing 1 by a scale of 0 gives infinity, which is shown as the formatter's "inf".
  QTest::newRow("scale 0") << 0.0 << 3 << 1.0 << "inf";
}

void NumericTextTest::FormatsShownValue() {
  QFETCH(double, scale);
  QFETCH(int, decimals);
  QFETCH(double, value);
  QFETCH(QString, text);
  // exactValue must come back unrounded, so that 0.0155 stays 0.0155 rather than becoming 15.5 ×
  // 0.001.
  CEditExArg arg(decimals);
  arg.SetScale(scale);
  QCOMPARE(QString::fromStdString(arg.FormatAndRemember(value)), text);
  QCOMPARE(arg.exactValue(), value);
}

// Both readers take the leading number of the trimmed text, stop at the first character that
// cannot continue it, and multiply it by the scale. Text with no leading number gives 0. The two
// columns agree in every row here; they part only on '#' texts.
void NumericTextTest::ReadsLeadingNumber_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("scale");
  QTest::addColumn<double>("edit");   // what an edit box reads
  QTest::addColumn<double>("combo");  // what a combo reads
  QTest::newRow("plain") << "12.5" << 1.0 << 12.5 << 12.5;
  // "15.5" read at scale 0.001 gives 0.0155 again, the inverse of the first formatting row.
  QTest::newRow("scaled back") << "15.5" << 0.001 << 0.0155 << 0.0155;
  // The number stops at '(' and is then multiplied up: 15 × 1000 = 15000.
  QTest::newRow("suffix ignored") << "15(Default)" << 1000.0 << 15000.0 << 15000.0;
  QTest::newRow("pref suffix") << "15.4(Pref)" << 1000.0 << 15400.0 << 15400.0;
  // Leading and trailing blanks are skipped, and the 'x' ends the number after "7e3", giving 7000.
  QTest::newRow("surrounding blanks") << "  7e3x " << 1.0 << 7000.0 << 7000.0;
  // An 'e' with no digits after it is not part of the number, so only the 2 is read.
  QTest::newRow("dangling exponent") << "2e" << 1.0 << 2.0 << 2.0;
  QTest::newRow("signed fraction") << "-.5" << 1.0 << -0.5 << -0.5;
  // The comma is not a decimal separator, so reading stops after the 1.
  QTest::newRow("comma stops") << "1,5" << 1.0 << 1.0 << 1.0;
  QTest::newRow("trailing point") << "12." << 1.0 << 12.0 << 12.0;
  QTest::newRow("not a number") << "abc" << 1.0 << 0.0 << 0.0;
  QTest::newRow("empty") << "" << 1.0 << 0.0 << 0.0;
  QTest::newRow("sign only") << "-" << 1.0 << 0.0 << 0.0;
  QTest::newRow("point only") << "." << 1.0 << 0.0 << 0.0;
  // Only the "0" before 'x' can be read, so the result is 0 and not the hexadecimal value.
  QTest::newRow("hex is not read") << "0x1A" << 1.0 << 0.0 << 0.0;
  QTest::newRow("n/a") << "n/a" << 1.0 << 0.0 << 0.0;
  // The formatter's own text for infinity, with its sign, reads back as infinity.
  QTest::newRow("formatter's infinity") << "-inf" << 1.0 << -kInf << -kInf;
}

void NumericTextTest::ReadsLeadingNumber() {
  QFETCH(QString, text);
  QFETCH(double, scale);
  QFETCH(double, edit);
  QFETCH(double, combo);
  CEditExArg arg(-1);
  arg.SetScale(scale);
  arg.FormatAndRemember(99.0);  // must not leak into texts without '#'
  // SameNumber is used because a scaled result may differ from the listed value in its last bits.
  // The row's text is printed when a check fails.
  QVERIFY2(SameNumber(arg.ReadEditText(text.toStdString()), edit), qPrintable(text));
  QVERIFY2(SameNumber(arg.ReadComboText(text.toStdString()), combo), qPrintable(text));
}

void NumericTextTest::ReadsFormatterFormsOfInfinity() {
  CEditExArg arg(3);
  arg.SetScale(1000.0);
  // The remembered value is what an edit box returns for any text holding '#'.
  arg.FormatAndRemember(-kInf);
  // An edit box gives back the exact value it was given for any '#' text.
  QCOMPARE(arg.ReadEditText("-1.#INF"), -kInf);
  arg.FormatAndRemember(0.25);
  // The remembered value is now 0.25, so the NaN text gives 0.25 rather than NaN.
  QCOMPARE(arg.ReadEditText("1.#QNAN"), 0.25);
  // The combo decodes the two prefixes itself, after trimming.
  QCOMPARE(arg.ReadComboText("  -1.#INF"), -kInf);
  // The "(Default)" suffix after the prefix is ignored, and the sign comes from the text; the
  // scale of 1000 leaves infinity unchanged.
  QCOMPARE(arg.ReadComboText("1.#INF(Default)"), kInf);
  // NaN is checked with isnan because it never compares equal, not even to itself.
  QVERIFY(std::isnan(arg.ReadComboText("nan")));
}

// CommitTyped returns true only when the text differs from the last committed one. It then shifts
// that text to previousCommitted.
void NumericTextTest::CommitsOnlyChangedTexts() {
  CEditExArg arg(-1);
  // Nothing committed yet: even the empty text counts.
  QVERIFY(arg.CommitTyped(""));
  QVERIFY(arg.CommitTyped("1"));
  QVERIFY(arg.CommitTyped("12"));
  QVERIFY(arg.CommitTyped("12."));
  // Repeating "12." is no change: false, and committed stays "12.".
  QVERIFY(!arg.CommitTyped("12."));
  QVERIFY(arg.CommitTyped("12.5"));
  QCOMPARE(arg.committed(), std::string("12.5"));
  QCOMPARE(arg.previousCommitted(), std::string("12."));

  // A text the program shows is committed, so showing it again is no entry.
  arg.SetCommitted("3.3");
  QVERIFY(!arg.CommitTyped("3.3"));

  // While notApplicable is set, no typed text is committed, whatever it holds.
  arg.notApplicable = true;
  QVERIFY(!arg.CommitTyped("7"));
  QCOMPARE(arg.committed(), std::string("3.3"));

  // AddFlags collects bits; TakeFlags returns them all, here 0x8002, and clears them, so a second
  // take gives 0.
  arg.AddFlags(CEditExArg::kFlagEntered | CEditExArg::kKindCalculated);
  QCOMPARE(arg.TakeFlags(), 0x8002);
  QCOMPARE(arg.TakeFlags(), 0);
}

// A range counts only when its two limits differ; the limits themselves are inside, and anything
// past them, infinity included, is outside.
void NumericTextTest::RangeAppliesOnlyWhenLimitsDiffer_data() {
  QTest::addColumn<double>("min");
  QTest::addColumn<double>("max");
  QTest::addColumn<double>("value");
  QTest::addColumn<bool>("outside");
  QTest::newRow("both 0") << 0.0 << 0.0 << 5.0 << false;
  // Equal limits switch the check off, so even -100 against 5..5 is not outside.
  QTest::newRow("equal, value elsewhere") << 5.0 << 5.0 << -100.0 << false;
  QTest::newRow("inside") << 1.0 << 10.0 << 5.0 << false;
  QTest::newRow("on max") << 1.0 << 10.0 << 10.0 << false;
  QTest::newRow("on min") << 1.0 << 10.0 << 1.0 << false;
  QTest::newRow("below") << 1.0 << 10.0 << 0.5 << true;
  QTest::newRow("above") << 1.0 << 10.0 << 11.0 << true;
  // Infinity is above any finite maximum.
  QTest::newRow("infinite") << 1.0 << 10.0 << kInf << true;
}

void NumericTextTest::RangeAppliesOnlyWhenLimitsDiffer() {
  QFETCH(double, min);
  QFETCH(double, max);
  QFETCH(double, value);
  QFETCH(bool, outside);
  CEditExArg arg(-1);
  arg.SetRange(min, max);
  QCOMPARE(arg.OutOfRange(value), outside);
}

// Each row gives the E96 members just below and just above the value, scaled into the value's
// decade.
void NumericTextTest::NearestE96_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<double>("lower");
  QTest::addColumn<double>("upper");
  // 4800 falls between 4750 and 4870 in the thousands decade.
  QTest::newRow("4800") << 4800.0 << 4750.0 << 4870.0;
  QTest::newRow("3.3") << 3.3 << 3.24 << 3.32;
  // A value that is a member is its own lower and upper neighbour.
  QTest::newRow("10000 is in the series") << 10000.0 << 10000.0 << 10000.0;
  // Zero has no decade of its own; the expected neighbours are 0.0976 and 0.1.
  QTest::newRow("0") << 0.0 << 0.0976 << 0.1;
  QTest::newRow("15.2k") << 15200.0 << 15000.0 << 15400.0;
  // 0.98 lies above the decade's last member, 0.976, so its upper neighbour is the first member of
  // the next decade, 1.0.
  QTest::newRow("above 97.6 wraps to the next decade") << 0.98 << 0.976 << 1.0;
  QTest::newRow("small") << 2.2e-9 << 2.15e-9 << 2.21e-9;
  QTest::newRow("1 is in the series") << 1.0 << 1.0 << 1.0;
  // The sign is applied to both mantissas, so for a negative number "lower" is the one nearer 0.
  QTest::newRow("-4800") << -4800.0 << -4750.0 << -4870.0;
  QTest::newRow("-0.033") << -0.033 << -0.0324 << -0.0332;
}

void NumericTextTest::NearestE96() {
  QFETCH(double, value);
  QFETCH(double, lower);
  QFETCH(double, upper);
  // Every finite row must give a valid pair.
  const PreferredValues p = vek::NearestE96(value);
  QVERIFY(p.valid);
  // On failure the value found is printed with 17 significant digits, enough to tell apart doubles
  // that print alike at the default precision.
  QVERIFY2(SameNumber(p.lower, lower), qPrintable(QString::number(p.lower, 'g', 17)));
  QVERIFY2(SameNumber(p.upper, upper), qPrintable(QString::number(p.upper, 'g', 17)));
}

void NumericTextTest::NearestE96OfNonFiniteHasNoNeighbours() {
  // Dividing infinity by 10 never drops below 1: this must return, not loop.
  QVERIFY(!vek::NearestE96(kInf).valid);
  // Negative infinity and NaN are refused the same way, with valid false.
  QVERIFY(!vek::NearestE96(-kInf).valid);
  QVERIFY(!vek::NearestE96(std::numeric_limits<double>::quiet_NaN()).valid);
}

// The test needs no widgets, so it runs under a core application without a GUI.
QTEST_GUILESS_MAIN(NumericTextTest)
#include "numeric_text_test.moc"
