/*
 * Builds the coefficient review page as a scroll area holding left-aligned columns of group boxes,
 * and refreshes their fields from the document. Each Add helper appends one row to a group's grid.
 * AddValue also records a Binding (field kind, symbol ordinal, decimals, widgets) that OnUpdate
 * walks in insertion order to push document values into the fields. Columns are created on demand,
 * and FinishLayout belongs after the last group so stretches pack everything to the top. Message
 * boxes and the folder prompt go through stored callables, and when one is empty, messages are
 * dropped and saving stops.
 */
#include "ui/coefficients/coefficient_page.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "coefficients/controller_c_code.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"
#include "ui/controls/binding.h"
#include "ui/controls/combo_box_vek.h"
#include "ui/controls/edit_double.h"
#include "ui/picture/picture.h"

namespace vek {

namespace {

// Grid columns of a group: label, value, combo (or second label), second value.
enum GridColumn : int { kLabelColumn = 0, kValueColumn = 1, kComboColumn = 2, kSecondValueColumn = 3, kColumns = 4 };

QLabel* RightLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Wide enough for the number of decimals shown (a 12-decimal coefficient with sign and integer
// digits); the narrower fields share one width, so the combos beside them line up.
void SizeField(QWidget* field, int decimals) {
  // Example: 12 decimals give 18 digit widths, and anything up to 8 decimals gives 14, each plus
  // 12 pixels.
  const int chars = decimals > 8 ? decimals + 6 : 14;
  field->setFixedWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
}

void SizeCombo(QWidget* combo) {
  // The combo is as wide as its sample text plus 30 pixels.
  combo->setFixedWidth(combo->fontMetrics().horizontalAdvance(QStringLiteral("00000.000(Default)")) + 30);
}

QString AskForFolder(QWidget* parent) {
  return QFileDialog::getExistingDirectory(parent, QStringLiteral("Save C Files Into"));
}

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

// The body has no parent here; the scroll area takes it over through setWidget, and it hands every
// update to the page.
CCoefficientBody::CCoefficientBody(CDocSignals& signals_, CTabReviewCoefficientCalc& page)
    : CTabPropertyPage(signals_, nullptr), m_page(page) {}

void CCoefficientBody::OnUpdate(int hint) {
  m_page.OnUpdate(hint);
}

CTabReviewCoefficientCalc::CTabReviewCoefficientCalc(CDocSignals& signals_, QWidget* parent)
    : CReviewPage(signals_, parent), m_messageBox(ShowMessageBox), m_folder(AskForFolder) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The review pane is often smaller than a page with three columns of coefficients.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  m_body = new CCoefficientBody(signals_, *this);
  scroll->setWidget(m_body);
  outer->addWidget(scroll);
  // Installed on m_body, so the body must exist first; Column adds its vertical layouts to this
  // row.
  m_columns = new QHBoxLayout(m_body);
  m_columns->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QVBoxLayout* CTabReviewCoefficientCalc::Column(int column) {
  // Creates every missing column up to the one asked for, so asking for column 2 on an empty page
  // makes columns 0, 1 and 2.
  while (static_cast<int>(m_columnLayouts.size()) <= column) {
    auto* layout = new QVBoxLayout;
    layout->setAlignment(Qt::AlignTop);
    m_columns->addLayout(layout);
    m_columnLayouts.push_back(layout);
  }
  return m_columnLayouts[static_cast<std::size_t>(column)];
}

QGridLayout* CTabReviewCoefficientCalc::GridOf(QGroupBox* group) const {
  // Only valid for groups made by NewGroup, whose layout is a QGridLayout.
  return static_cast<QGridLayout*>(group->layout());
}

int CTabReviewCoefficientCalc::NextRow(QGroupBox* group) const {
  // rowCount() is at least 1 even for an empty grid.
  QGridLayout* grid = GridOf(group);
  return grid->count() == 0 ? 0 : grid->rowCount();
}

QGroupBox* CTabReviewCoefficientCalc::NewGroup(const QString& title, int column) {
  auto* group = new QGroupBox(title, m_body);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  // The column after the last used one takes all spare width, keeping the fixed-width fields
  // packed to the left.
  grid->setColumnStretch(kColumns, 1);
  Column(column)->addWidget(group);
  return group;
}

void CTabReviewCoefficientCalc::AddValue(QGroupBox* group, const QString& label, const CSymbol& symbol, Field field,
                                         int decimals) {
  QGridLayout* grid = GridOf(group);
  const int row = NextRow(group);
  const QString name = QString::fromStdString(symbol.name);
  grid->addWidget(RightLabel(label, group), row, kLabelColumn);
  Binding b;
  b.field = field;
  b.ordinal = symbol.ordinal;
  b.decimals = decimals;
  // Only kEdit gets an editable field; kCalc, kDisplay and kCalcCombo get display fields. The
  // symbol's name becomes the object name.
  b.edit = field == Field::kEdit ? m_body->NewEdit() : m_body->NewDisplay();
  b.edit->setObjectName(name);
  SizeField(b.edit, decimals);
  grid->addWidget(b.edit, row, kValueColumn);
  if (field == Field::kCalcCombo) {
    b.combo = m_body->NewCombo();
    b.combo->setObjectName(name + QStringLiteral("_combo"));
    SizeCombo(b.combo);
    // The combo spans the combo column and the second value column.
    grid->addWidget(b.combo, row, kComboColumn, 1, 2);
  }
  // The binding is stored by value; m_bindings' order is the refresh order in OnUpdate.
  m_bindings.push_back(b);
}

QLineEdit* CTabReviewCoefficientCalc::AddText(QGroupBox* group, const QString& label, const QString& name) {
  QGridLayout* grid = GridOf(group);
  const int row = NextRow(group);
  auto* field = new QLineEdit(group);
  field->setReadOnly(true);
  field->setObjectName(name);
  SizeField(field, 12);
  grid->addWidget(RightLabel(label, group), row, kLabelColumn);
  grid->addWidget(field, row, kValueColumn);
  return field;
}

void CTabReviewCoefficientCalc::AddTextPair(QGroupBox* group, const QString& leftLabel, QLineEdit*& left,
                                            const QString& rightLabel, QLineEdit*& right, const QString& name) {
  QGridLayout* grid = GridOf(group);
  const int row = NextRow(group);
  left = new QLineEdit(group);
  right = new QLineEdit(group);
  left->setReadOnly(true);
  right->setReadOnly(true);
  left->setObjectName(name + QStringLiteral("_hex"));
  right->setObjectName(name + QStringLiteral("_double"));
  SizeField(left, 12);
  SizeField(right, 12);
  grid->addWidget(RightLabel(leftLabel, group), row, kLabelColumn);
  grid->addWidget(left, row, kValueColumn);
  grid->addWidget(RightLabel(rightLabel, group), row, kComboColumn);
  grid->addWidget(right, row, kSecondValueColumn);
}

QRadioButton* CTabReviewCoefficientCalc::AddRadio(QGroupBox* group, QButtonGroup* buttons, const QString& text,
                                                  const QString& name) {
  auto* radio = new QRadioButton(text, group);
  radio->setObjectName(name);
  buttons->addButton(radio);
  GridOf(group)->addWidget(radio, NextRow(group), kLabelColumn, 1, kColumns);
  return radio;
}

std::vector<QRadioButton*> CTabReviewCoefficientCalc::AddRadioRow(QGroupBox* group, QButtonGroup* buttons,
                                                                  const QStringList& texts, const QStringList& names) {
  auto* row = new QHBoxLayout;
  std::vector<QRadioButton*> radios;
  for (qsizetype i = 0; i < texts.size(); ++i) {
    auto* radio = new QRadioButton(texts[i], group);
    radio->setObjectName(names.value(i));
    buttons->addButton(radio);
    row->addWidget(radio);
    radios.push_back(radio);
  }
  row->addStretch(1);
  GridOf(group)->addLayout(row, NextRow(group), kLabelColumn, 1, kColumns);
  return radios;
}

QPushButton* CTabReviewCoefficientCalc::AddButton(QGroupBox* group, const QString& text, const QString& name,
                                                  bool sameRow) {
  QGridLayout* grid = GridOf(group);
  auto* button = new QPushButton(text, group);
  button->setObjectName(name);
  QHBoxLayout* row = nullptr;
  // Joins only when the grid's last item is a horizontal layout. Otherwise a new row starts with a
  // stretch, which right-aligns its buttons. Any such layout qualifies, including a row from
  // AddRadioRow.
  if (sameRow && grid->count() > 0) {
    // The last item of the grid is the row of buttons this one joins.
    QLayoutItem* last = grid->itemAt(grid->count() - 1);
    row = last ? qobject_cast<QHBoxLayout*>(last->layout()) : nullptr;
  }
  if (!row) {
    row = new QHBoxLayout;
    row->addStretch(1);
    grid->addLayout(row, NextRow(group), kLabelColumn, 1, kColumns);
  }
  row->addWidget(button);
  return button;
}

QPushButton* CTabReviewCoefficientCalc::AddCopyButton(QGroupBox* group, const QString& text, CoeffTextKind kind,
                                                      const QString& name, bool sameRow) {
  QPushButton* button = AddButton(group, text, name, sameRow);
  // The page is the connection's context, so the click handler goes away with the page.
  connect(button, &QPushButton::clicked, this, [this, kind] { CopyToClipboard(kind); });
  return button;
}

QPushButton* CTabReviewCoefficientCalc::AddSaveCodeButton(QGroupBox* group, FirmwareFormat format, const QString& name,
                                                          bool sameRow) {
  QPushButton* button = AddButton(group, QStringLiteral("Save C Files..."), name, sameRow);
  button->setToolTip(
      QStringLiteral("Write the controller in this format as portable C99 (vek_controller.h and "
                     "vek_controller.c)"));
  connect(button, &QPushButton::clicked, this, [this, format] { SaveControllerCode(format); });
  return button;
}

void CTabReviewCoefficientCalc::SaveControllerCode(FirmwareFormat format) {
  const QString caption = QStringLiteral("Save C Files");
  std::string error;
  // The controller is built before the folder is asked for, so a format that cannot be written is
  // reported without a prompt.
  const std::optional<FirmwareController> c = BuildFirmwareController(symbols(), format, error);
  if (!c) {
    ShowMessage(QMessageBox::Warning, caption,
                QStringLiteral("The controller cannot be written in this format: ") + QString::fromStdString(error));
    return;
  }
  const QString folder = m_folder ? m_folder(this) : QString();
  // An empty folder, as from a cancelled dialog or no folder callable, ends the save without a
  // message.
  if (folder.isEmpty()) return;
  const std::string path = folder.toStdString();
  const std::string problem = WriteControllerCode(GenerateControllerCode(*c, doc().title()), path);
  // WriteControllerCode reports success with an empty string; any other text is shown as the
  // warning.
  if (!problem.empty()) {
    ShowMessage(QMessageBox::Warning, caption, QString::fromStdString(problem));
    return;
  }
  ShowMessage(QMessageBox::Information, caption,
              QStringLiteral("Saved vek_controller.h and vek_controller.c in ") + folder);
}

QLabel* CTabReviewCoefficientCalc::AddLine(QGroupBox* group, const QString& text) {
  auto* label = new QLabel(text, group);
  label->setWordWrap(true);
  // A wrapped label asks for little width; keep a line of a sentence or two.
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 45);
  GridOf(group)->addWidget(label, NextRow(group), kLabelColumn, 1, kColumns);
  return label;
}

void CTabReviewCoefficientCalc::AddPicture(int column) {
  m_picture = new CPicture(m_body);
  m_picture->setObjectName(QStringLiteral("picture"));
  Column(column)->addWidget(m_picture);
}

void CTabReviewCoefficientCalc::FinishLayout() {
  // Adds stretches each time it runs, so it is meant to run once, after every group and picture.
  for (QVBoxLayout* layout : m_columnLayouts) layout->addStretch(1);
  m_columns->addStretch(1);
}

CEditDouble* CTabReviewCoefficientCalc::FieldOf(int ordinal) const {
  // The first binding with that ordinal wins; nullptr when the page shows no such symbol.
  for (const Binding& b : m_bindings)
    if (b.ordinal == ordinal) return b.edit;
  return nullptr;
}

CComboBoxVek* CTabReviewCoefficientCalc::ComboOf(int ordinal) const {
  for (const Binding& b : m_bindings)
    if (b.ordinal == ordinal && b.combo) return b.combo;
  return nullptr;
}

void CTabReviewCoefficientCalc::OnUpdate(int hint) {
  // Radios refresh first. Bound fields follow, then the fixed-point entries, copy buttons and
  // checks, which run after the fields are current.
  RefreshRadios();

  const CVekDoc& d = doc();
  const CSymbols& s = d.symbols();
  if (hint == kHintFirstRefresh)
    for (const Binding& b : m_bindings) b.edit->SetDecimals(b.decimals);

  // The compensator's circuit is drawn only for a design that is isolated or not; any other value
  // leaves the picture as it was.
  if (m_picture && (s.isolated.enumValue == kIsolated || s.isolated.enumValue == kNonIsolated)) {
    // A picture number of 0 leaves the current picture in place.
    if (const int number = PictureNumber(s); number != 0) m_picture->Load(number);
  }

  for (const Binding& b : m_bindings) {
    switch (b.field) {
      case Field::kCalc:
        BindCalculated(*b.edit, d, b.ordinal, hint);
        break;
      case Field::kDisplay:
        BindDisplay(*b.edit, d, b.ordinal, hint);
        break;
      case Field::kEdit:
        BindEdit(*b.edit, d, b.ordinal, hint);
        break;
      case Field::kCalcCombo:
        BindCalculated(*b.edit, d, b.ordinal, hint);
        // Preferred values are switched off once, before the first BindCombo.
        if (hint == kHintFirstRefresh) b.combo->SetOfferPreferred(false);
        BindCombo(*b.combo, d, b.ordinal, hint);
        break;
    }
  }

  RefreshFixedPoint();
  EnableCopyButtons();
  RefreshChecks();
}

void CTabReviewCoefficientCalc::CopyToClipboard(CoeffTextKind kind) {
  const std::string text = CoefficientText(symbols(), kind);
  // Without a clipboard, the text is dropped.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

void CTabReviewCoefficientCalc::ChooseOption(const CSymbol& changed, int member, CoefficientFamily family) {
  const int ordinal = changed.ordinal;
  // The coefficient format symbol goes through ChooseCoefficientFormat with its family; any other
  // symbol just takes the member. The page then refreshes at once with the ordinal as hint.
  if (ordinal == symbols().coeff.ordinal)
    edit().ChooseCoefficientFormat(family, member);
  else
    edit().ChooseMember(ordinal, member);
  OnUpdate(ordinal);
}

void CTabReviewCoefficientCalc::CheckRadios(QButtonGroup* buttons, const std::vector<QRadioButton*>& radios,
                                            const CSymbol& symbol) {
  // An exclusive group cannot show "none", which a value outside the buttons' members must.
  buttons->setExclusive(false);
  for (std::size_t member = 0; member < radios.size(); ++member)
    radios[member]->setChecked(symbol.enumValue == static_cast<int>(member));
  buttons->setExclusive(true);
}

void CTabReviewCoefficientCalc::ShowMessage(QMessageBox::Icon icon, const QString& caption, const QString& text) {
  if (m_messageBox) m_messageBox(this, icon, caption, text);
}

void CTabReviewCoefficientCalc::ShowNotApplicable(QLineEdit* field, bool used, const QString& text) {
  // A null field is ignored. An unused field shows the not-applicable text and is disabled.
  if (!field) return;
  field->setText(used ? text
                      : QString::fromLatin1(CEditExArg::kNotApplicableText.data(),
                                            static_cast<qsizetype>(CEditExArg::kNotApplicableText.size())));
  field->setEnabled(used);
}

void CTabReviewCoefficientCalc::ShowFixedPointEntry(QLineEdit* word, QLineEdit* number, bool used,
                                                    const std::string& text, double value) {
  ShowNotApplicable(word, used, QString::fromStdString(text));
  // The number is shown with twelve decimals, like the coefficient fields.
  ShowNotApplicable(number, used, QString::fromStdString(CFormat("%1.12f", value)));
}

}  // namespace vek
