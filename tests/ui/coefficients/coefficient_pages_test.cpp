// The five digital coefficient pages: the bound fields, the representation options and what they
// enable, the fixed-point groups, the copy buttons (the clipboard gets exactly the engine's block),
// the TI range check and its refusal, and the circuit pictures.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "coefficients/coefficient_text.h"
#include "coefficients/controller_c_code.h"
#include "coefficients/firmware_controller.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "ui/coefficients/tab_review_coefficient_calc_generic.h"
#include "ui/coefficients/tab_review_coefficient_calc_infineon.h"
#include "ui/coefficients/tab_review_coefficient_calc_microchip.h"
#include "ui/coefficients/tab_review_coefficient_calc_st.h"
#include "ui/coefficients/tab_review_coefficient_calc_ti.h"
#include "ui/controls/combo_box_vek.h"
#include "ui/controls/edit_double.h"
#include "ui/doc/doc_signals.h"
#include "ui/picture/picture.h"

using namespace vek;

// Registers CoeffTextKind with Qt's meta-type system so that it can serve as a QTest data column
// in CopyButtonPutsEngineBlock_data.
Q_DECLARE_METATYPE(CoeffTextKind)

namespace {

// The data functions store a Page as an int in their "page" column and cast it back in the test,
// because the column types must be registered meta-types.
enum class Page { kGeneric, kMicrochip, kTI, kST, kInfineon };

// Returns a page with no parent, owned by the caller (Fixture keeps it in a unique_ptr); the final
// nullptr is only reached by a value outside the enum.
CTabReviewCoefficientCalc* NewPage(Page page, CDocSignals& signals_) {
  switch (page) {
    case Page::kGeneric:
      return new CTabReviewCoefficientCalcGeneric(signals_, nullptr);
    case Page::kMicrochip:
      return new CTabReviewCoefficientCalcMicrochip(signals_, nullptr);
    case Page::kTI:
      return new CTabReviewCoefficientCalcTI(signals_, nullptr);
    case Page::kST:
      return new CTabReviewCoefficientCalcST(signals_, nullptr);
    case Page::kInfineon:
      return new CTabReviewCoefficientCalcInfineon(signals_, nullptr);
  }
  return nullptr;
}

// A message box the page would have shown; the hook captures it instead of opening a modal dialog
// that would block the test.
struct Message {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  QString text;
};

// A digital design with one page, refreshed the way the review view refreshes it: first with -2,
// then with the hint of every refresh of all views.
struct Fixture {
  // The order matters: the design is set up and recalculated before the page exists, so the page's
  // first refresh already sees a calculated design. The defaults are Type III and voltage mode.
  explicit Fixture(Page which, int type = kTypeIII, int ctrl = kVoltageMode) {
    CSymbols& s = doc.symbols();
    s.ad.SetCalculatedEnum(kDigital);
    // As chosen on the specification page: the compensator type otherwise follows the control mode.
    s.ctrl.SetByUser(ctrl);
    s.type.SetByUser(type);
    doc.Recalculate();
    page.reset(NewPage(which, signals_));
    // The hook stands in for the page's message boxes, and each message is appended to messages
    // for the test to inspect.
    page->SetMessageBoxHook([this](QWidget*, QMessageBox::Icon icon, const QString& caption, const QString& text) {
      messages.push_back({icon, caption, text});
    });
    // Every Updated signal refreshes the page with its hint, so changes made through the document,
    // such as SetOption's recalculation, reach the page.
    QObject::connect(&signals_, &CDocSignals::Updated, page.get(), [this](int hint) { page->OnUpdate(hint); });
    page->OnUpdate(kHintFirstRefresh);
  }
  CSymbols& s() { return doc.symbols(); }
  template <typename T = QWidget>
  T* find(const char* name) const {
    // A missing control logs its name and returns null, so the check that follows fails with the
    // name in the log.
    T* w = page->findChild<T*>(QLatin1String(name));
    if (!w) qWarning("no control %s", name);
    return w;
  }
  // Clicks a radio button as the user does.
  void Click(const char* name) {
    QRadioButton* radio = find<QRadioButton>(name);
    // QVERIFY inside a void helper returns from Click only: a missing or disabled button is not
    // clicked, and the failure is recorded against the running test.
    QVERIFY(radio);
    QVERIFY(radio->isEnabled());
    radio->click();
  }
  QString Copy(const char* button) {
    // The clipboard is seeded with a marker, so a button that refuses to copy leaves "<before>"
    // behind; a missing button gives an empty string.
    QApplication::clipboard()->setText(QStringLiteral("<before>"));
    QPushButton* b = find<QPushButton>(button);
    if (!b) return {};
    b->click();
    return QApplication::clipboard()->text();
  }
  // Sets an option directly in the design (as a loaded design would) and refreshes.
  void SetOption(CSymbol CSymbols::*symbol, int member) {
    (s().*symbol).SetCalculatedEnum(member);
    // kHintAll refreshes every part of the page through the Updated connection made in the
    // constructor.
    doc.RecalculateAfterChange(kHintAll);
  }

  CVekDoc doc;
  // Built from doc, so it must be declared after doc, because members are constructed in
  // declaration order; in reverse order, the page is destroyed before the signals and the
  // document.
  CDocSignals signals_{doc};
  std::unique_ptr<CTabReviewCoefficientCalc> page;
  std::vector<Message> messages;
};

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// Each private slot is one test; a slot ending in _data supplies rows, and the slot of the same
// name runs once per row. The moc include at the end of the file compiles this Q_OBJECT class,
// which is declared in a .cpp file.
class CoefficientPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void TiRangeCheck_data();
  void TiRangeCheck();
  void FloatingPointResetsOutputGain_data();
  void FloatingPointResetsOutputGain();
  void StOptions();
  void CopyButtonsFollowRepresentation_data();
  void CopyButtonsFollowRepresentation();
  void CopyButtonPutsEngineBlock_data();
  void CopyButtonPutsEngineBlock();
  void DisplayPrecisions();
  void CircuitPictures_data();
  void CircuitPictures();
  void TypedEntryRecalculates();
  void SaveCodeButtonsWriteTheEngineController_data();
  void SaveCodeButtonsWriteTheEngineController();
};

// The check runs over the numbers handed to the IQmath words: coefficients must fit IQ26 (31.999 ..
// -32), the gain K IQ23 (255.99999999 .. -256).
void CoefficientPagesTest::TiRangeCheck_data() {
  QTest::addColumn<double>("coefficient");  // put into B1
  QTest::addColumn<double>("gain");
  QTest::addColumn<QString>("note");
  const QString within = QStringLiteral("Coefficients are within range.");
  const QString coeffs =
      QStringLiteral("WARNING: Coefficients are out of range. Please adjust the optional output gain (G).");
  const QString gain = QStringLiteral("WARNING: Gain K is out of range. Please adjust the optional output gain (G).");
  // The bounds sit between neighbouring rows: 31.999 passes and 31.9995 fails; -32 and -256 are
  // included and 256 is not. When both are out, the coefficient note wins. NaN counts as an
  // out-of-range coefficient and an infinite K as an out-of-range gain.
  QTest::newRow("K 100") << 2.5 << 100.0 << within;
  QTest::newRow("K 300") << 2.5 << 300.0 << gain;
  QTest::newRow("coefficient -40") << -40.0 << 100.0 << coeffs;
  QTest::newRow("coefficient -40 and K 300") << -40.0 << 300.0 << coeffs;
  QTest::newRow("coefficient 31.999") << 31.999 << 100.0 << within;
  QTest::newRow("coefficient 31.9995") << 31.9995 << 100.0 << coeffs;
  QTest::newRow("coefficient -32") << -32.0 << 100.0 << within;
  QTest::newRow("K -256") << 1.0 << -256.0 << within;
  QTest::newRow("K 256") << 1.0 << 256.0 << gain;
  QTest::newRow("coefficient NaN") << std::nan("") << 100.0 << coeffs;
  QTest::newRow("K infinite") << 1.0 << std::numeric_limits<double>::infinity() << gain;
}

void CoefficientPagesTest::TiRangeCheck() {
  QFETCH(double, coefficient);
  QFETCH(double, gain);
  QFETCH(QString, note);
  Fixture f(Page::kTI);
  // The cast holds because the Fixture was built with Page::kTI.
  auto* ti = static_cast<CTabReviewCoefficientCalcTI*>(f.page.get());
  // The refresh does not recalculate, so the set stays as the test writes it.
  CoeffValues& set = f.s().tiIqValue;
  // Of the eight numbers, the fifth (B1) and the last (the gain K) come from the row; the others
  // lie within IQ26 range.
  set = {0.5, -0.25, 0.125, 1.0, coefficient, -1.0, 0.75, gain};
  ti->OnUpdate(kHintAll);
  QCOMPARE(ti->rangeNote()->text(), note);
  const bool warns = note != QStringLiteral("Coefficients are within range.");
  QCOMPARE(ti->rangeWarning(), warns);

  const QString copied = f.Copy("copyTiIq");
  // On a warning the copy is refused and the clipboard keeps its marker. Exactly one Warning box
  // appears, and it carries the coefficient text even when only the gain is out of range.
  if (warns) {
    QCOMPARE(copied, QStringLiteral("<before>"));
    QCOMPARE(f.messages.size(), std::size_t{1});
    QCOMPARE(f.messages[0].caption, QStringLiteral("Warning"));
    QCOMPARE(f.messages[0].text,
             QStringLiteral("Coefficients are out of range. Please adjust the optional output gain (G)."));
  } else {
    QVERIFY(f.messages.empty());
    // Without a warning, the clipboard holds exactly the engine's IQ text, which opens with B0
    // written as an IQ26 word.
    QCOMPARE(copied, Text(CoefficientText(f.s(), CoeffTextKind::kTiIq)));
    QVERIFY(copied.startsWith(QStringLiteral("#define B0 _IQ26(")));
  }
}

void CoefficientPagesTest::FloatingPointResetsOutputGain_data() {
  QTest::addColumn<bool>("userSet");
  QTest::newRow("calculated gain") << false;
  QTest::newRow("gain pinned by the user") << true;
}

// "Floating Point" sets the calculated Kuser to 1; its value follows unless the user pinned it.
void CoefficientPagesTest::FloatingPointResetsOutputGain() {
  QFETCH(bool, userSet);
  Fixture f(Page::kMicrochip);
  // The IQ format comes first because it moves the calculated Kuser away from 1, so the reset to 1
  // by "Floating Point" can be seen.
  f.Click("coeffIq");
  // The coeff member is 0 for floating point, 1 for bit shift and 2 for the IQ format, as in the
  // data rows below.
  QCOMPARE(f.s().coeff.enumValue, 2);
  // In the IQ format the gain takes up what the coefficients overshoot the Q15 word by.
  QVERIFY(f.s().Kuser.calculated != 1.0);
  if (userSet) {
    // Pinning the gain as a typed value would; the value then stays 2.5 while only the calculated
    // gain is reset.
    f.s().Kuser.SetByUser(2.5);
    f.doc.RecalculateAfterChange(f.s().Kuser.ordinal);
  }
  f.Click("coeffFloat");
  QCOMPARE(f.s().coeff.enumValue, 0);
  QCOMPARE(f.s().Kuser.calculated, 1.0);
  QCOMPARE(f.s().Kuser.value, userSet ? 2.5 : 1.0);
  QCOMPARE(f.find<QRadioButton>("coeffFloat")->isChecked(), true);
  QCOMPARE(f.find<QRadioButton>("coeffIq")->isChecked(), false);
  // The signedness applies to the IQ format only.
  QVERIFY(!f.find<QRadioButton>("coeffSigned")->isEnabled());
  QVERIFY(!f.find<QRadioButton>("coeffUnsigned")->isEnabled());
}

void CoefficientPagesTest::StOptions() {
  Fixture f(Page::kST);
  QCOMPARE(f.s().coeff.enumValue, 0);
  QVERIFY(f.find<QRadioButton>("mainCore")->isChecked());
  // The ADC alignment matters to the FMAC only.
  QVERIFY(!f.find<QRadioButton>("leftAligned")->isEnabled());
  QVERIFY(!f.find<QRadioButton>("rightAligned")->isEnabled());

  // coeffSigned is set through the design first, so choosing the FMAC must be what resets it to 0.
  f.SetOption(&CSymbols::coeffSigned, 1);
  f.Click("fmac");
  QCOMPARE(f.s().coeff.enumValue, 1);
  QCOMPARE(f.s().coeffSigned.enumValue, 0);
  QVERIFY(f.find<QRadioButton>("leftAligned")->isEnabled());
  QVERIFY(f.find<QRadioButton>("rightAligned")->isChecked());  // error_shift defaults to 1

  // The alignment imposes the pre-shift, whatever the user typed for it.
  f.s().Error_bs.SetByUser(5);
  f.doc.RecalculateAfterChange(f.s().Error_bs.ordinal);
  f.Click("leftAligned");
  QCOMPARE(f.s().Error_bs.value, 3.0);
  QCOMPARE(f.s().Error_bs.calculated, 3.0);
  QVERIFY(!f.s().Error_bs.userSet);
  QCOMPARE(f.s().error_shift.enumValue, 0);
  // The field shows the integer without decimals.
  QCOMPARE(f.page->FieldOf(f.s().Error_bs.ordinal)->text(), QStringLiteral("3"));
  f.Click("rightAligned");
  QCOMPARE(f.s().Error_bs.value, 0.0);
  QCOMPARE(f.s().error_shift.enumValue, 1);

  // Even with a typed gain, returning to the main core resets the calculated gain to 1; only the
  // calculated value is checked.
  f.s().Kuser.SetByUser(4.0);
  f.Click("mainCore");
  QCOMPARE(f.s().coeff.enumValue, 0);
  QCOMPARE(f.s().Kuser.calculated, 1.0);
  QVERIFY(!f.find<QRadioButton>("leftAligned")->isEnabled());
}

// Which copy buttons a representation enables, and whether the fixed-point fields are filled or
// show "n/a" and are disabled.
void CoefficientPagesTest::CopyButtonsFollowRepresentation_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<int>("member");  // coeff, or ifx_coeff on the Infineon page
  QTest::addColumn<QStringList>("enabled");
  QTest::addColumn<QStringList>("disabled");
  QTest::addColumn<bool>("fixedPointShown");
  const auto mchp = static_cast<int>(Page::kMicrochip);
  const auto st = static_cast<int>(Page::kST);
  const auto ifx = static_cast<int>(Page::kInfineon);
  const QStringList mchpFloat{"copyMicrochipFloat"};
  const QStringList mchpShift{"copyMicrochipBitShift", "copyMicrochipBitShiftHex"};
  const QStringList mchpIq{"copyMicrochipIqHex", "copyMicrochipDouble"};
  // Joining the lists means that every copy button the option does not enable must be disabled.
  // The fixed-point fields are filled only for the IQ format, the FMAC and Infineon's fixed point.
  QTest::newRow("Microchip floating point") << mchp << 0 << mchpFloat << mchpShift + mchpIq << false;
  QTest::newRow("Microchip bit shift") << mchp << 1 << mchpShift << mchpFloat + mchpIq << false;
  QTest::newRow("Microchip IQ format") << mchp << 2 << mchpIq << mchpFloat + mchpShift << true;
  const QStringList stFloat{"copyStFloat"};
  const QStringList stFmac{"copyStFmacHex", "copyStFmacDouble"};
  QTest::newRow("ST main core") << st << 0 << stFloat << stFmac << false;
  QTest::newRow("ST FMAC") << st << 1 << stFmac << stFloat << true;
  // A coeff of 2 has no radio button on the ST page; it still enables the FMAC buttons, but the
  // fixed-point fields show "n/a".
  QTest::newRow("ST with the Microchip IQ format") << st << 2 << stFmac << stFloat << false;
  const QStringList ifxFloat{"copyInfineonFloat"};
  const QStringList ifxFixed{"copyInfineonHex", "copyInfineonDouble"};
  QTest::newRow("Infineon floating point") << ifx << 0 << ifxFloat << ifxFixed << false;
  QTest::newRow("Infineon fixed point") << ifx << 1 << ifxFixed << ifxFloat << true;
}

void CoefficientPagesTest::CopyButtonsFollowRepresentation() {
  QFETCH(int, page);
  QFETCH(int, member);
  QFETCH(QStringList, enabled);
  QFETCH(QStringList, disabled);
  QFETCH(bool, fixedPointShown);
  const auto which = static_cast<Page>(page);
  Fixture f(which);
  // The Infineon page keeps its representation in ifx_coeff; the others use coeff.
  f.SetOption(which == Page::kInfineon ? &CSymbols::ifx_coeff : &CSymbols::coeff, member);
  for (const QString& name : enabled) QVERIFY2(f.find(name.toLatin1())->isEnabled(), qPrintable(name));
  for (const QString& name : disabled) QVERIFY2(!f.find(name.toLatin1())->isEnabled(), qPrintable(name));

  // The B1 word and the number handed to it.
  const CSymbols& s = f.s();
  // Index 4 of the eight-entry arrays is B1, matching the position used in TiRangeCheck.
  const std::size_t b1 = 4;
  // The ST page shows the same Microchip arrays as the Microchip page.
  const std::string& word = which == Page::kInfineon ? s.ifxIqText[b1] : s.mchpIqText[b1];
  const double number = which == Page::kInfineon ? s.ifxIqValue[b1] : s.mchpIqValue[b1];
  auto* hex = f.find<QLineEdit>("B1_hex");
  auto* dbl = f.find<QLineEdit>("B1_double");
  QVERIFY(hex && dbl);
  if (fixedPointShown) {
    QVERIFY(!word.empty());
    QCOMPARE(hex->text(), Text(word));
    // The double field shows twelve decimals; for example 0.5 appears as "0.500000000000".
    QCOMPARE(dbl->text(), QString::asprintf("%1.12f", number));
    QVERIFY(hex->isEnabled() && dbl->isEnabled());
  } else {
    QCOMPARE(hex->text(), QStringLiteral("n/a"));
    QCOMPARE(dbl->text(), QStringLiteral("n/a"));
    QVERIFY(!hex->isEnabled() && !dbl->isEnabled());
  }
}

void CoefficientPagesTest::CopyButtonPutsEngineBlock_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<int>("member");
  QTest::addColumn<int>("ctrl");
  QTest::addColumn<QString>("button");
  QTest::addColumn<CoeffTextKind>("kind");
  const auto gen = static_cast<int>(Page::kGeneric);
  const auto mchp = static_cast<int>(Page::kMicrochip);
  const auto ti = static_cast<int>(Page::kTI);
  const auto st = static_cast<int>(Page::kST);
  const auto ifx = static_cast<int>(Page::kInfineon);
  const int vm = kVoltageMode;
  const int pcm = kPeakCurrentMode;
  // The rows alternate voltage mode and peak current mode, so both control modes appear across the
  // buttons.
  QTest::newRow("normalised") << gen << 0 << vm << "copyNormalisedFloat" << CoeffTextKind::kNormalisedFloat;
  QTest::newRow("normalised hex") << gen << 0 << pcm << "copyNormalisedHex" << CoeffTextKind::kNormalisedHex;
  QTest::newRow("Microchip float") << mchp << 0 << pcm << "copyMicrochipFloat" << CoeffTextKind::kMicrochipFloat;
  QTest::newRow("Microchip bit shift") << mchp << 1 << vm << "copyMicrochipBitShift"
                                       << CoeffTextKind::kMicrochipBitShift;
  QTest::newRow("Microchip bit shift hex")
      << mchp << 1 << vm << "copyMicrochipBitShiftHex" << CoeffTextKind::kMicrochipHex;
  QTest::newRow("Microchip IQ hex") << mchp << 2 << pcm << "copyMicrochipIqHex" << CoeffTextKind::kMicrochipHex;
  QTest::newRow("Microchip double") << mchp << 2 << vm << "copyMicrochipDouble" << CoeffTextKind::kMicrochipDouble;
  QTest::newRow("TI float") << ti << 0 << pcm << "copyTiFloat" << CoeffTextKind::kTiFloat;
  QTest::newRow("ST main core") << st << 0 << vm << "copyStFloat" << CoeffTextKind::kStFloat;
  QTest::newRow("ST FMAC hex") << st << 1 << pcm << "copyStFmacHex" << CoeffTextKind::kStFmacHex;
  QTest::newRow("ST FMAC double") << st << 1 << vm << "copyStFmacDouble" << CoeffTextKind::kStFmacDouble;
  QTest::newRow("Infineon float") << ifx << 0 << pcm << "copyInfineonFloat" << CoeffTextKind::kInfineonFloat;
  QTest::newRow("Infineon hex") << ifx << 1 << vm << "copyInfineonHex" << CoeffTextKind::kInfineonHex;
  QTest::newRow("Infineon double") << ifx << 1 << vm << "copyInfineonDouble" << CoeffTextKind::kInfineonDouble;
}

void CoefficientPagesTest::CopyButtonPutsEngineBlock() {
  QFETCH(int, page);
  QFETCH(int, member);
  QFETCH(int, ctrl);
  QFETCH(QString, button);
  QFETCH(CoeffTextKind, kind);
  const auto which = static_cast<Page>(page);
  Fixture f(which, kTypeIII, ctrl);
  // The generic and TI pages take no representation option here, so their buttons are checked with
  // the defaults.
  if (which != Page::kGeneric && which != Page::kTI)
    f.SetOption(which == Page::kInfineon ? &CSymbols::ifx_coeff : &CSymbols::coeff, member);
  QVERIFY(f.find(button.toLatin1())->isEnabled());
  const std::string block = CoefficientText(f.s(), kind);
  QVERIFY(block.find("#define B3 ") != std::string::npos);  // a Type III block, never empty
  // The clipboard must hold the engine's text exactly, with no reformatting by the page.
  QCOMPARE(f.Copy(button.toLatin1()), Text(block));
}

void CoefficientPagesTest::DisplayPrecisions() {
  struct Row {
    Page page;
    CSymbol CSymbols::*symbol;
    int decimals;
  };
  const Row rows[] = {
      {Page::kGeneric, &CSymbols::B0_norm, 12},
      {Page::kGeneric, &CSymbols::KCshift_norm, 8},
      {Page::kMicrochip, &CSymbols::A2scaled, 12},
      {Page::kMicrochip, &CSymbols::B3unity, 12},
      {Page::kMicrochip, &CSymbols::Kuser, 8},
      {Page::kMicrochip, &CSymbols::Kunity_bs, 0},
      {Page::kMicrochip, &CSymbols::IqLen, 0},
      {Page::kMicrochip, &CSymbols::GuserScaled, -1},
      {Page::kTI, &CSymbols::B2float, 12},
      {Page::kST, &CSymbols::A1, 12},
      {Page::kST, &CSymbols::K, -1},
      {Page::kInfineon, &CSymbols::ifx_B0, 12},
      {Page::kInfineon, &CSymbols::ifx_Kuser, 8},
      {Page::kInfineon, &CSymbols::ifx_Error_bs, 0},
  };
  for (const Row& r : rows) {
    // A fresh Fixture for each row, so each page starts from a newly calculated design.
    Fixture f(r.page);
    const CSymbol& sym = f.s().*r.symbol;
    CEditDouble* field = f.page->FieldOf(sym.ordinal);
    QVERIFY2(field, sym.name.c_str());
    QVERIFY2(field->decimals() == r.decimals, sym.name.c_str());
  }
  // The fields show the symbols with those precisions (trailing zeros trimmed).
  Fixture f(Page::kST);
  const CSymbol& a1 = f.s().A1;
  // For example, 0.125 is formatted as "0.125000000000" and trimmed to "0.125".
  std::string expected = CFormat("%.12f", a1.calculated);
  while (expected.back() == '0') expected.pop_back();
  QCOMPARE(f.page->FieldOf(a1.ordinal)->text(), Text(expected));
}

void CoefficientPagesTest::CircuitPictures_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("ctrl");
  QTest::addColumn<int>("picture");
  const auto gen = static_cast<int>(Page::kGeneric);
  // On the generic page the picture depends on both the type and the control mode: 297 to 300
  // cover the four combinations.
  QTest::newRow("generic II VM") << gen << 2 << 0 << 298;
  QTest::newRow("generic II PCM") << gen << 2 << 1 << 300;
  QTest::newRow("generic III VM") << gen << 3 << 0 << 297;
  QTest::newRow("generic III PCM") << gen << 3 << 1 << 299;
  QTest::newRow("Microchip II") << static_cast<int>(Page::kMicrochip) << 2 << 1 << 201;
  QTest::newRow("TI III") << static_cast<int>(Page::kTI) << 3 << 0 << 202;
  QTest::newRow("ST II") << static_cast<int>(Page::kST) << 2 << 0 << 316;
  QTest::newRow("ST III") << static_cast<int>(Page::kST) << 3 << 1 << 317;
  QTest::newRow("Infineon II") << static_cast<int>(Page::kInfineon) << 2 << 0 << 314;
  QTest::newRow("Infineon III") << static_cast<int>(Page::kInfineon) << 3 << 0 << 315;
}

void CoefficientPagesTest::CircuitPictures() {
  QFETCH(int, page);
  QFETCH(int, type);
  QFETCH(int, ctrl);
  QFETCH(int, picture);
  Fixture f(static_cast<Page>(page), type, ctrl);
  QCOMPARE(f.page->picture()->number(), picture);
  // A design that is neither isolated nor non-isolated keeps the picture shown.
  f.s().type.SetByUser(type == 2 ? 3 : 2);
  f.s().isolated.value = 7;
  f.s().isolated.enumValue = 7;
  f.page->OnUpdate(kHintAll);
  QCOMPARE(f.page->picture()->number(), picture);
}

// A value typed into a field of the page is stored as the user's and recalculates the design.
void CoefficientPagesTest::TypedEntryRecalculates() {
  Fixture f(Page::kTI);
  const double b0 = f.s().B0float.value;
  const int counter = f.s().calculationCounter;
  CComboBoxVek* gain = f.page->ComboOf(f.s().Kuser_TI.ordinal);
  QVERIFY(gain);
  gain->setFocus();
  // Selecting everything first makes the typed "2" replace the field's text instead of being
  // appended to it.
  gain->lineEdit()->selectAll();
  QTest::keyClicks(gain->lineEdit(), QStringLiteral("2"));
  QCOMPARE(f.s().Kuser_TI.value, 2.0);
  QVERIFY(f.s().Kuser_TI.userSet);
  // The counter only rises if typing actually ran a recalculation.
  QVERIFY(f.s().calculationCounter > counter);
  // B0float = B0 * Kti / Kuser_TI.
  QVERIFY(std::abs(f.s().B0float.value - b0 / 2.0) <= 1e-12 * std::abs(b0));
  // The Guser_TI field then shows the typed gain.
  QCOMPARE(f.page->FieldOf(f.s().Guser_TI.ordinal)->text(), QStringLiteral("2"));
}

void CoefficientPagesTest::SaveCodeButtonsWriteTheEngineController_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("format");
  // Each row uses the button's object name as its row name as well.
  const auto row = [](const char* name, Page page, FirmwareFormat format) {
    QTest::newRow(name) << static_cast<int>(page) << QString::fromLatin1(name) << static_cast<int>(format);
  };
  row("saveGenericCode", Page::kGeneric, FirmwareFormat::kGenericNormalised);
  row("saveMicrochipFloatCode", Page::kMicrochip, FirmwareFormat::kFloat);
  row("saveMicrochipBitShiftCode", Page::kMicrochip, FirmwareFormat::kMicrochipBitShift);
  row("saveMicrochipIqCode", Page::kMicrochip, FirmwareFormat::kMicrochipIq);
  row("saveTiFloatCode", Page::kTI, FirmwareFormat::kFloat);
  row("saveTiIqCode", Page::kTI, FirmwareFormat::kTiIqmath);
  row("saveStFloatCode", Page::kST, FirmwareFormat::kFloat);
  // The ST FMAC button writes the Microchip bit-shift format.
  row("saveStFmacCode", Page::kST, FirmwareFormat::kMicrochipBitShift);
  row("saveInfineonFloatCode", Page::kInfineon, FirmwareFormat::kFloat);
  row("saveInfineonIqCode", Page::kInfineon, FirmwareFormat::kInfineonIq);
}

// The button writes exactly the engine's controller in its format, whatever representation the page
// has chosen; a folder that cannot be written gets a warning and no files.
void CoefficientPagesTest::SaveCodeButtonsWriteTheEngineController() {
  QFETCH(int, page);
  QFETCH(QString, button);
  QFETCH(int, format);
  Fixture f(static_cast<Page>(page));
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // The hook replaces the folder dialog and returns the temporary folder.
  f.page->SetFolderHook([&dir](QWidget*) { return dir.path(); });
  QPushButton* save = f.find<QPushButton>(button.toLatin1().constData());
  QVERIFY(save);
  save->click();
  // A successful save shows exactly one Information message.
  QCOMPARE(f.messages.size(), std::size_t{1});
  QCOMPARE(f.messages.back().icon, QMessageBox::Information);
  std::string error;
  const auto c = BuildFirmwareController(f.s(), static_cast<FirmwareFormat>(format), error);
  QVERIFY2(c.has_value(), error.c_str());
  // The expected files are built directly from the engine with the document's title and compared
  // byte for byte.
  const ControllerCode expected = GenerateControllerCode(*c, f.doc.title());
  QFile header(dir.filePath(QLatin1String(kControllerHeaderName)));
  QFile source(dir.filePath(QLatin1String(kControllerSourceName)));
  QVERIFY(header.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
  QCOMPARE(header.readAll().toStdString(), expected.header);
  QCOMPARE(source.readAll().toStdString(), expected.source);

  // A second save into a subfolder that does not exist must give a Warning saying so, and must not
  // create the folder.
  f.page->SetFolderHook([&dir](QWidget*) { return dir.filePath(QStringLiteral("missing")); });
  save->click();
  QCOMPARE(f.messages.size(), std::size_t{2});
  QCOMPARE(f.messages.back().icon, QMessageBox::Warning);
  QVERIFY(f.messages.back().text.contains(QStringLiteral("does not exist")));
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing"))));
}

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need, then runs every
// test slot.
QTEST_MAIN(CoefficientPagesTest)
#include "coefficient_pages_test.moc"
