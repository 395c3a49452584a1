#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTextDocumentFragment>
#include <limits>
#include <memory>
#include <vector>

#include "model/number_text.h"
#include "model/vek_doc.h"
#include "ui/controls/binding.h"
#include "ui/controls/tab_property_page.h"

using namespace vek;

// The controls bound to symbols of a real design through a page: typing, list choices, the hint
// rule, colours, "n/a", the enumeration list and the page handlers.
class BoundControlsTest : public QObject {
  Q_OBJECT
 private slots:
  void ScaledValueShowsInBothNumericControls();
  void TypingCommitsEveryTextAndRecalculates();
  void ControlIsNotRewrittenWhileItsSymbolIsTheHint();
  void LeavingTheEditRewritesItWithTheValue();
  void ComboListOffersCalculatedAndPreferred_data();
  void ComboListOffersCalculatedAndPreferred();
  void ChoosingDefaultGivesTheSymbolBackToTheCalculation();
  void ChoosingPreferredPinsIt();
  void ComboFocusShowsBareNumberAndLeavingRestoresSuffix();
  void RangeColours_data();
  void RangeColours();
  void ReadOnlyDisplaysUseTheDialogBackground();
  void InactiveSymbolShowsNotApplicable();
  void ToolTipsOnFirstRefresh();
  void EnumListSelectsMemberAndReportsChoice();
  void EnumValueOutsideTheListIsLoggedAndReset();
  void RadioChoiceRecalculatesWithoutMarkingModified();
  void LeftReleaseOnThePageFocusesTheControlUnderIt();
};

namespace {

const QColor kRed(255, 0, 0);
const QColor kLightBlue(200, 200, 255);

// A page with one control of each kind, bound like the input pages bind theirs: the edit and the
// display to editOrdinal, the combo and the calculated display to comboOrdinal, the list to
// enumOrdinal.
class TestPage : public CTabPropertyPage {
 public:
  TestPage(CDocSignals& signals_, int editOrdinal, int comboOrdinal, int enumOrdinal)
      : CTabPropertyPage(signals_), m_edit(editOrdinal), m_combo(comboOrdinal), m_enum(enumOrdinal) {
    edit = NewEdit();
    display = NewDisplay();
    combo = NewCombo();
    calc = NewDisplay();
    list = NewEnum();
    connect(&signals_, &CDocSignals::Updated, this, [this](int hint) { OnUpdate(hint); });
  }

  void OnUpdate(int hint) override {
    hints.push_back(hint);
    BindEdit(*edit, doc(), m_edit, hint);
    BindDisplay(*display, doc(), m_edit, hint);
    BindCombo(*combo, doc(), m_combo, hint);
    BindCalculated(*calc, doc(), m_combo, hint);
    CDesignEditor editor = CTabPropertyPage::edit();
    BindEnum(*list, doc(), editor, m_enum, hint);
  }

  CEditDouble* edit;
  CEditDouble* display;
  CComboBoxVek* combo;
  CEditDouble* calc;
  CComboEnum* list;
  std::vector<int> hints;

 private:
  int m_edit;
  int m_combo;
  int m_enum;
};

// A fresh design with a page on it, refreshed once as a page is when first shown.
struct Fixture {
  CVekDoc doc;
  CDocSignals signals_{doc};
  CSymbols& s = doc.symbols();
  std::unique_ptr<TestPage> page;

  Fixture() : Fixture(-1, -1, -1) {}
  Fixture(int editOrdinal, int comboOrdinal, int enumOrdinal) {
    doc.NewDocument();
    if (editOrdinal < 0) editOrdinal = s.Vout.ordinal;
    if (comboOrdinal < 0) comboOrdinal = s.R2.ordinal;
    if (enumOrdinal < 0) enumOrdinal = s.type.ordinal;
    page = std::make_unique<TestPage>(signals_, editOrdinal, comboOrdinal, enumOrdinal);
    page->OnUpdate(kHintFirstRefresh);
  }

  std::string LastLog() const { return doc.actionLog().empty() ? "" : doc.actionLog().back(); }
};

QString Shown(double value, double scale, int decimals) {
  CEditExArg arg(decimals);
  arg.SetScale(scale);
  return QString::fromStdString(arg.Format(value));
}

void SendFocus(QWidget* w, QEvent::Type type) {
  QFocusEvent event(type, Qt::TabFocusReason);
  QApplication::sendEvent(w, &event);
}

int IndexOfKind(const CComboBoxVek& combo, int kind) {
  const auto& kinds = combo.entryKinds();
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i] == kind) return static_cast<int>(i);
  return -1;
}

QString PlainToolTip(const QWidget& w) {
  return QTextDocumentFragment::fromHtml(w.toolTip()).toPlainText().trimmed();
}

}  // namespace

void BoundControlsTest::ScaledValueShowsInBothNumericControls() {
  Fixture f;
  const int vr = f.s.Vr.ordinal;
  TestPage page(f.signals_, vr, vr, f.s.type.ordinal);
  f.s.Vr.SetByUser(0.0155);  // 15.5 mV
  f.s.Vr.active = true;
  page.OnUpdate(kHintFirstRefresh);
  QCOMPARE(page.edit->text(), QString("15.5"));
  QCOMPARE(page.combo->currentText(), QString("15.5"));
  QCOMPARE(page.display->text(), QString("15.5"));
  QCOMPARE(page.edit->ReadValue(), 0.0155);  // 15.5 * 0.001 reads back as entered

  // Not pinned by the user: the combo marks it as the calculated value.
  f.s.Vr.Force(0.0155, false);
  page.OnUpdate(kHintAll);
  QCOMPARE(page.combo->currentText(), QString("15.5(Default)"));
}

void BoundControlsTest::TypingCommitsEveryTextAndRecalculates() {
  Fixture f;
  CEditDouble* edit = f.page->edit;
  const int vout = f.s.Vout.ordinal;
  QVERIFY(!f.doc.modified());
  QCOMPARE(edit->text(), QString("3.3"));

  struct Commit {
    QString text;
    double value;
    int counter;
  };
  std::vector<Commit> commits;
  // Connected after the page, so this runs once the page has stored and recalculated.
  QObject::connect(edit, &CEditDouble::DefaultComMsg, edit, [&](CEditDouble* c, int ordinal) {
    QCOMPARE(ordinal, vout);
    commits.push_back({c->committedText(), f.s.Vout.value, f.s.calculationCounter});
  });
  const int counterBefore = f.s.calculationCounter;
  const std::size_t logBefore = f.doc.actionLog().size();

  edit->selectAll();
  QTest::keyClicks(edit, "12.5");

  const QStringList texts{"1", "12", "12.", "12.5"};
  const std::vector<double> values{1, 12, 12, 12.5};
  QCOMPARE(commits.size(), std::size_t{4});
  for (std::size_t i = 0; i < commits.size(); ++i) {
    QCOMPARE(commits[i].text, texts[static_cast<int>(i)]);
    QCOMPARE(commits[i].value, values[i]);
    QCOMPARE(commits[i].counter, counterBefore + static_cast<int>(i) + 1);
  }
  // Every refresh in between carried Vout's ordinal, so the field was never rewritten under the
  // typing ("12." would otherwise have become "12" and the "5" would have made 125).
  QCOMPARE(edit->text(), QString("12.5"));
  QVERIFY(f.s.Vout.userSet);
  QCOMPARE(f.doc.actionLog().size(), logBefore + 4);
  QCOMPARE(f.LastLog(), std::string("ReCalculate id=") + std::to_string(vout) + ", Vout");
  QVERIFY(f.doc.modified());
  QVERIFY(f.doc.title().ends_with(" * "));
}

void BoundControlsTest::ControlIsNotRewrittenWhileItsSymbolIsTheHint() {
  Fixture f;
  TestPage& page = *f.page;
  f.s.Vout.value = 7;
  f.s.R2.SetByUser(22000);
  const QString comboBefore = page.combo->currentText();

  page.OnUpdate(f.s.Vout.ordinal);
  QCOMPARE(page.edit->text(), QString("3.3"));
  QCOMPARE(page.display->text(), QString("3.3"));
  QCOMPARE(page.combo->currentText(), QString("22"));

  f.s.R2.SetByUser(33000);
  page.OnUpdate(f.s.R2.ordinal);
  QCOMPARE(page.combo->currentText(), QString("22"));
  QCOMPARE(page.edit->text(), QString("7"));
  QCOMPARE(page.display->text(), QString("7"));
  QVERIFY(comboBefore != QString("22"));
}

void BoundControlsTest::LeavingTheEditRewritesItWithTheValue() {
  Fixture f;
  CEditDouble* edit = f.page->edit;
  edit->selectAll();
  QTest::keyClicks(edit, "12.");
  QCOMPARE(edit->text(), QString("12."));
  const int counter = f.s.calculationCounter;

  SendFocus(edit, QEvent::FocusOut);
  QCOMPARE(edit->text(), QString("12"));
  QCOMPARE(edit->TakeFlags(), 0);             // the page took the flags
  QCOMPARE(f.s.calculationCounter, counter);  // rewriting is not an entry
  QCOMPARE(edit->committedText(), QString("12"));

  // Rewritten with what the symbol holds, not with what was typed.
  f.s.Vout.value = 5.25;
  SendFocus(edit, QEvent::FocusOut);
  QCOMPARE(edit->text(), QString("5.25"));
}

void BoundControlsTest::ComboListOffersCalculatedAndPreferred_data() {
  QTest::addColumn<double>("calculated");
  QTest::addColumn<double>("typed");
  QTest::addColumn<bool>("offer");
  QTest::addColumn<QStringList>("entries");
  QTest::addColumn<QList<int>>("kinds");
  // 15.2k typed: lower preferred 15k is not below the calculated 15k and is left out.
  QTest::newRow("15.2k over 15k") << 15000.0 << 15200.0 << true << QStringList{"15(Default)", "15.4(Pref)"}
                                  << QList<int>{0x8000, 0x2000};
  QTest::newRow("14.8k under 15k") << 15000.0 << 14800.0 << true << QStringList{"14.7(Pref)", "15(Default)"}
                                   << QList<int>{0x4000, 0x8000};
  QTest::newRow("calculated between both")
      << 4800.0 << 4800.0 << true << QStringList{"4.75(Pref)", "4.8(Default)", "4.87(Pref)"}
      << QList<int>{0x4000, 0x8000, 0x2000};
  QTest::newRow("preferred values off") << 4800.0 << 4800.0 << false << QStringList{"4.8(Default)"}
                                        << QList<int>{0x8000};
  QTest::newRow("typed value in the series")
      << 15000.0 << 15000.0 << true << QStringList{"15(Default)"} << QList<int>{0x8000};
  QTest::newRow("infinite typed value") << 4800.0 << std::numeric_limits<double>::infinity() << true
                                        << QStringList{"4.8(Default)"} << QList<int>{0x8000};
}

void BoundControlsTest::ComboListOffersCalculatedAndPreferred() {
  QFETCH(double, calculated);
  QFETCH(double, typed);
  QFETCH(bool, offer);
  QFETCH(QStringList, entries);
  QFETCH(QList<int>, kinds);
  CComboBoxVek combo;
  combo.SetScale(1000);
  combo.SetOfferPreferred(offer);
  combo.SetCalculatedValue(calculated);
  combo.SetValue(typed, CEditExArg::kKindTyped);
  const QString shown = combo.currentText();

  combo.RebuildList();
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  QCOMPARE(items, entries);
  QCOMPARE(QList<int>(combo.entryKinds().begin(), combo.entryKinds().end()), kinds);
  // Opening the list leaves the typed number in the field.
  QCOMPARE(combo.currentText(), shown);
}

void BoundControlsTest::ChoosingDefaultGivesTheSymbolBackToTheCalculation() {
  Fixture f;
  CComboBoxVek* combo = f.page->combo;
  CSymbol& r2 = f.s.R2;
  QVERIFY(r2.active);
  QVERIFY(!r2.userSet);
  QCOMPARE(combo->currentText(), Shown(r2.calculated, 1000, 3) + "(Default)");
  QCOMPARE(combo->backgroundColour(), kLightBlue);

  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "22");
  QVERIFY(r2.userSet);
  QCOMPARE(r2.value, 22000.0);
  QCOMPARE(combo->kind(), 0);
  QVERIFY(combo->backgroundColour() != kLightBlue);

  combo->RebuildList();
  const int index = IndexOfKind(*combo, CEditExArg::kKindCalculated);
  QVERIFY(index >= 0);
  const int counter = f.s.calculationCounter;
  emit combo->activated(index);  // as a click on the entry

  QVERIFY(!r2.userSet);
  QCOMPARE(r2.value, r2.calculated);
  QCOMPARE(f.s.calculationCounter, counter + 1);
  QCOMPARE(f.LastLog(), std::string("ReCalculate id=") + std::to_string(r2.ordinal) + ", R2");
  QCOMPARE(combo->kind(), CEditExArg::kKindCalculated);
  QCOMPARE(combo->currentText(), Shown(r2.calculated, 1000, 3));

  // The next refresh by another hint shows it as the calculated value, in light blue.
  f.doc.RecalculateAfterChange(kHintAll);
  QCOMPARE(combo->currentText(), Shown(r2.calculated, 1000, 3) + "(Default)");
  QCOMPARE(combo->backgroundColour(), kLightBlue);
  QCOMPARE(combo->lineEdit()->palette().color(QPalette::Active, QPalette::Base), kLightBlue);
}

void BoundControlsTest::ChoosingPreferredPinsIt() {
  Fixture f;
  CComboBoxVek* combo = f.page->combo;
  CSymbol& r2 = f.s.R2;
  // Preferred values are offered on the far side of the calculated value only.
  QVERIFY2(r2.calculated > 1210 && r2.calculated < 976000, "test needs R2 between 1.21k and 976k");

  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "999");  // 999k: E96 neighbours 976k and 1M
  combo->RebuildList();
  QCOMPARE(combo->lowerPreferred(), 976000.0);
  QCOMPARE(combo->upperPreferred(), 1e6);
  QCOMPARE(IndexOfKind(*combo, CEditExArg::kKindLowerPreferred), -1);
  emit combo->activated(IndexOfKind(*combo, CEditExArg::kKindUpperPreferred));
  QVERIFY(r2.userSet);
  QCOMPARE(r2.value, 1e6);
  QCOMPARE(combo->kind(), CEditExArg::kKindUpperPreferred);
  QCOMPARE(combo->currentText(), QString("1000"));

  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "1.2");  // 1.2k: E96 neighbours 1.18k and 1.21k
  combo->RebuildList();
  QCOMPARE(IndexOfKind(*combo, CEditExArg::kKindUpperPreferred), -1);
  emit combo->activated(IndexOfKind(*combo, CEditExArg::kKindLowerPreferred));
  QCOMPARE(r2.value, 1180.0);
  QVERIFY(r2.userSet);

  // A pinned value is shown plain after a refresh.
  f.doc.RecalculateAfterChange(kHintAll);
  QCOMPARE(combo->currentText(), QString("1.18"));
  QCOMPARE(combo->kind(), 0);
}

void BoundControlsTest::ComboFocusShowsBareNumberAndLeavingRestoresSuffix() {
  Fixture f;
  CComboBoxVek* combo = f.page->combo;
  const QString bare = Shown(f.s.R2.calculated, 1000, 3);
  const int counter = f.s.calculationCounter;

  SendFocus(combo, QEvent::FocusIn);
  QCOMPARE(combo->currentText(), bare);
  QCOMPARE(combo->count(), 1);
  QCOMPARE(combo->entryKinds(), std::vector<int>{0});
  QCOMPARE(combo->kind(), CEditExArg::kKindCalculated);  // still the calculated value

  // Return on the bare number matches the list's only entry but must not pin the value.
  QTest::keyClick(combo, Qt::Key_Return);
  QVERIFY(!f.s.R2.userSet);

  SendFocus(combo, QEvent::FocusOut);
  QCOMPARE(combo->currentText(), bare + "(Default)");
  QCOMPARE(f.s.calculationCounter, counter);
  QVERIFY(!f.s.R2.userSet);
}

void BoundControlsTest::RangeColours_data() {
  QTest::addColumn<double>("min");
  QTest::addColumn<double>("max");
  QTest::addColumn<double>("value");
  QTest::addColumn<bool>("red");
  QTest::newRow("no range (both 0)") << 0.0 << 0.0 << 5000.0 << false;
  QTest::newRow("min == max") << 2000.0 << 2000.0 << 5000.0 << false;
  QTest::newRow("inside") << 1000.0 << 10000.0 << 5000.0 << false;
  QTest::newRow("below") << 1000.0 << 10000.0 << 500.0 << true;
  QTest::newRow("above") << 1000.0 << 10000.0 << 20000.0 << true;
}

void BoundControlsTest::RangeColours() {
  QFETCH(double, min);
  QFETCH(double, max);
  QFETCH(double, value);
  QFETCH(bool, red);
  Fixture f;
  for (CSymbol* sym : {&f.s.Vout, &f.s.R2}) {
    sym->recommendedMin = min;
    sym->recommendedMax = max;
    sym->SetByUser(value);
  }
  f.page->OnUpdate(kHintAll);
  const QColor normal = QApplication::palette().color(QPalette::Active, QPalette::Text);
  const QColor expected = red ? kRed : normal;
  QCOMPARE(f.page->edit->textColour(), expected);
  QCOMPARE(f.page->edit->palette().color(QPalette::Active, QPalette::Text), expected);
  QCOMPARE(f.page->combo->textColour(), expected);
  // The background does not depend on the range.
  QCOMPARE(f.page->edit->backgroundColour(), QApplication::palette().color(QPalette::Active, QPalette::Base));
}

void BoundControlsTest::ReadOnlyDisplaysUseTheDialogBackground() {
  Fixture f;
  f.s.R2.SetByUser(22000);
  f.page->OnUpdate(kHintAll);
  CEditDouble* calc = f.page->calc;
  QVERIFY(calc->isReadOnly());
  QVERIFY(f.page->display->isReadOnly());
  QVERIFY(!f.page->edit->isReadOnly());
  // The calculated display shows the calculation, not the user's 22k.
  QCOMPARE(calc->text(), Shown(f.s.R2.calculated, 1000, -1));
  QVERIFY(calc->text() != QString("22"));
  const QColor dialog = QApplication::palette().color(QPalette::Inactive, QPalette::Window);
  QCOMPARE(calc->backgroundColour(), dialog);
  QCOMPARE(calc->palette().color(QPalette::Active, QPalette::Base), dialog);
  QCOMPARE(f.page->edit->backgroundColour(), QApplication::palette().color(QPalette::Active, QPalette::Base));
}

void BoundControlsTest::InactiveSymbolShowsNotApplicable() {
  Fixture f;
  const int gm = f.s.gm.ordinal;  // transconductance: inactive with the default op-amp
  TestPage page(f.signals_, gm, gm, f.s.type.ordinal);
  QVERIFY(!f.s.gm.active);
  page.OnUpdate(kHintFirstRefresh);
  for (QWidget* w : std::initializer_list<QWidget*>{page.edit, page.display, page.calc})
    QCOMPARE(static_cast<QLineEdit*>(w)->text(), QString("n/a"));
  QCOMPARE(page.combo->currentText(), QString("n/a"));
  QVERIFY(!page.edit->isEnabled());
  QVERIFY(!page.combo->isEnabled());

  const int counter = f.s.calculationCounter;
  QTest::keyClicks(page.edit, "5");
  QCOMPARE(page.edit->text(), QString("n/a"));
  // Even a text change that slips through commits nothing.
  page.edit->setText("5");
  QCOMPARE(page.edit->TakeFlags(), 0);
  QCOMPARE(f.s.calculationCounter, counter);
  QVERIFY(!f.s.gm.userSet);

  // Active again: enabled, showing the number (gm 100 uMho).
  f.s.gm.active = true;
  page.OnUpdate(kHintAll);
  QVERIFY(page.edit->isEnabled());
  QCOMPARE(page.edit->text(), QString("100"));
  QCOMPARE(page.combo->currentText(), QString("100(Default)"));

  // The text shown on return is the one committed last, including one set while "n/a".
  CEditDouble edit;
  edit.SetValue(5);
  edit.SetNotApplicable(true);
  edit.SetValue(7);
  QCOMPARE(edit.text(), QString("n/a"));
  edit.SetNotApplicable(false);
  QCOMPARE(edit.text(), QString("7"));
  QCOMPARE(edit.ReadValue(), 7.0);
}

void BoundControlsTest::ToolTipsOnFirstRefresh() {
  Fixture f;
  TestPage& page = *f.page;
  QCOMPARE(page.edit->toolTip(), QString("Vout (User Value) - Output voltage"));
  QCOMPARE(page.display->toolTip(), QString("Vout - Output voltage"));
  QCOMPARE(PlainToolTip(*page.combo),
           QString("R2 (User Value) - Compensator resistor R2; forms the first zero with C1"));
  QCOMPARE(PlainToolTip(*page.calc),
           QString("R2 (Calculated Value) - Compensator resistor R2; forms the first zero with C1"));
  QCOMPARE(page.list->toolTip(), QString("type - Type"));

  // Other refreshes leave the tool tips alone.
  page.edit->setToolTip({});
  page.OnUpdate(kHintAll);
  QVERIFY(page.edit->toolTip().isEmpty());

  // A long description is wrapped at 400 pixels and keeps its text.
  const int lm = f.s.Lm.ordinal;
  TestPage lmPage(f.signals_, lm, lm, f.s.type.ordinal);
  lmPage.OnUpdate(kHintFirstRefresh);
  QVERIFY(lmPage.edit->toolTip().contains("width=\"400\""));
  QCOMPARE(PlainToolTip(*lmPage.edit), QString::fromStdString("Lm (User Value) - " + f.s.Lm.description));
}

void BoundControlsTest::EnumListSelectsMemberAndReportsChoice() {
  Fixture f;
  CComboEnum* list = f.page->list;
  // Type III has value 3 in a list of two entries: a valid member, not an error.
  QCOMPARE(f.s.type.value, 3.0);
  QCOMPARE(list->currentText(), QString("Type III"));
  QCOMPARE(list->selectedValue(), 3);
  QVERIFY(!f.LastLog().starts_with("Error"));

  const int counter = f.s.calculationCounter;
  list->setCurrentIndex(0);  // the user picks "Type II"
  QCOMPARE(f.s.type.value, 2.0);
  QCOMPARE(f.s.type.enumValue, 2);
  QVERIFY(f.s.type.userSet);
  QCOMPARE(f.s.calculationCounter, counter + 1);
  QCOMPARE(f.LastLog(), std::string("ReCalculate id=-1, ???"));
  QVERIFY(!f.doc.modified());
  QVERIFY(!f.s.Fcp2.active);  // the recalculation really saw Type II

  // Isolation type: the list order differs from the values ("User Defined" = 6 comes first).
  const int isotype = f.s.isotype.ordinal;
  TestPage isoPage(f.signals_, f.s.Vout.ordinal, f.s.R2.ordinal, isotype);
  f.s.isotype.SetByUser(6);
  isoPage.OnUpdate(kHintFirstRefresh);
  QCOMPARE(isoPage.list->currentIndex(), 0);
  isoPage.list->setCurrentIndex(2);
  QCOMPARE(f.s.isotype.value, 1.0);
}

void BoundControlsTest::EnumValueOutsideTheListIsLoggedAndReset() {
  for (const double bad : {7.0, 2.5, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    Fixture f;
    f.s.type.value = bad;
    const int counter = f.s.calculationCounter;
    f.page->OnUpdate(kHintAll);
    QCOMPARE(f.LastLog(), std::string("Error: 2"));
    QCOMPARE(f.s.type.value, f.s.type.defaultValue);
    QCOMPARE(f.s.type.enumValue, 3);
    QCOMPARE(f.page->list->currentText(), QString("Type III"));
    QCOMPARE(f.s.calculationCounter, counter);  // logged and reset, not recalculated
  }
}

void BoundControlsTest::RadioChoiceRecalculatesWithoutMarkingModified() {
  Fixture f;
  f.page->hints.clear();
  const int counter = f.s.calculationCounter;
  f.page->ChooseRadio(f.s.ad, kDigital);
  QCOMPARE(f.s.ad.value, 1.0);
  QCOMPARE(f.s.ad.calculated, 1.0);
  QCOMPARE(f.s.ad.enumValue, 1);
  QCOMPARE(f.s.calculationCounter, counter + 1);
  QCOMPARE(f.LastLog(), std::string("ReCalculate id=-1, ???"));
  QVERIFY(!f.doc.modified());
  QVERIFY(f.s.Fsamp.active);  // the recalculation ran as a digital design
  QVERIFY(!f.page->hints.empty());
  QCOMPARE(f.page->hints.back(), kHintAll);
}

void BoundControlsTest::LeftReleaseOnThePageFocusesTheControlUnderIt() {
  Fixture f;
  TestPage& page = *f.page;
  page.resize(400, 300);
  page.edit->setGeometry(10, 10, 100, 24);
  page.combo->setGeometry(10, 50, 100, 24);
  page.display->setGeometry(10, 100, 100, 24);
  page.calc->setGeometry(10, 150, 100, 24);
  page.list->setGeometry(10, 200, 100, 24);
  const auto release = [&page](QPoint at, Qt::MouseButton button) {
    QMouseEvent event(QEvent::MouseButtonRelease, at, page.mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &event);
  };
  release({20, 60}, Qt::RightButton);
  QVERIFY(page.focusWidget() != page.combo);
  release({20, 60}, Qt::LeftButton);
  QCOMPARE(page.focusWidget(), page.combo);
  release({20, 20}, Qt::LeftButton);
  QCOMPARE(page.focusWidget(), page.edit);
}

QTEST_MAIN(BoundControlsTest)
#include "bound_controls_test.moc"
