/*
 * Builds the column-role dialog. Row 0 of the table holds one combo per column, preset from the
 * preview's guessed roles, and the rows below show the preview cells. Each combo change calls
 * Check, which turns the selections into roles through roles() and asks PlanCurves. Its answer
 * enables or disables OK and fills the problem line. Because roles() maps a combo index directly
 * into kChoices, the order of kChoices is also the item order of every combo.
 */
#include "ui/frame/column_dialog.h"

#include <array>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

struct RoleChoice {
  const char* text;
  ColumnRole role;
};

// Item k of each combo means kChoices[k].role, so reordering this table changes what each index
// maps to.
constexpr std::array<RoleChoice, 8> kChoices = {{
    {"not used", ColumnRole::kIgnore},
    {"frequency (Hz)", ColumnRole::kFrequency},
    {"gain (dB)", ColumnRole::kGainDb},
    {"gain (linear)", ColumnRole::kGainLinear},
    {"phase (\u00b0)", ColumnRole::kPhaseDegrees},
    {"phase (rad)", ColumnRole::kPhaseRadians},
    {"real part", ColumnRole::kReal},
    {"imaginary part", ColumnRole::kImaginary},
}};

QString Delimiter(char c) {
  switch (c) {
    case '\t':
      return QStringLiteral("tab");
    case ';':
      return QStringLiteral("semicolon");
    case ',':
      return QStringLiteral("comma");
    default:
      // Any other delimiter character is described as blanks.
      return QStringLiteral("blanks");
  }
}

}  // namespace

CColumnDialog::CColumnDialog(const QString& fileName, const TablePreview& preview, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Columns of %1").arg(fileName));
  auto* layout = new QVBoxLayout(this);
  const TableLayout& t = preview.layout;
  auto* about = new QLabel(
      QStringLiteral("Columns separated by %1, decimal %2%3. Choose what each column holds:")
          .arg(Delimiter(t.delimiter), t.decimal == ',' ? QStringLiteral("comma") : QStringLiteral("point"),
               t.headerLine ? QStringLiteral(", header in line %1").arg(t.headerLine) : QStringLiteral(", no header")),
      this);
  about->setWordWrap(true);
  layout->addWidget(about);

  const int columns = static_cast<int>(t.columns);
  // The extra row holds the combos at row 0, so preview row r goes to table row r + 1.
  m_table = new QTableWidget(static_cast<int>(preview.rows.size()) + 1, columns, this);
  m_table->setObjectName(QStringLiteral("preview"));
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->verticalHeader()->setVisible(false);
  QStringList names;
  for (int c = 0; c < columns; ++c) {
    const auto i = static_cast<std::size_t>(c);
    // A missing or empty header name becomes a 1-based name: column index 2 is shown as "column
    // 3".
    names << (i < t.header.size() && !t.header[i].empty() ? QString::fromStdString(t.header[i])
                                                          : QStringLiteral("column %1").arg(c + 1));
    auto* list = new QComboBox(m_table);
    list->setObjectName(QStringLiteral("role%1").arg(c));
    for (const RoleChoice& choice : kChoices) list->addItem(QString::fromUtf8(choice.text));
    // A column beyond the guessed roles starts as "not used".
    const ColumnRole guessed = i < preview.roles.size() ? preview.roles[i] : ColumnRole::kIgnore;
    // If no choice matches, the combo keeps index 0, "not used", which it took when its first item
    // was added.
    for (std::size_t k = 0; k < kChoices.size(); ++k)
      if (kChoices[k].role == guessed) list->setCurrentIndex(static_cast<int>(k));
    // The connection is made after the preset, so Check does not run before m_ok exists.
    connect(list, &QComboBox::currentIndexChanged, this, [this] { Check(); });
    m_table->setCellWidget(0, c, list);
    m_lists.push_back(list);
  }
  m_table->setHorizontalHeaderLabels(names);
  for (std::size_t r = 0; r < preview.rows.size(); ++r) {
    // Short rows leave their remaining cells empty, and cells beyond the column count are not
    // shown.
    for (int c = 0; c < columns && static_cast<std::size_t>(c) < preview.rows[r].size(); ++c)
      m_table->setItem(static_cast<int>(r) + 1, c,
                       new QTableWidgetItem(QString::fromStdString(preview.rows[r][static_cast<std::size_t>(c)])));
  }
  m_table->resizeColumnsToContents();
  layout->addWidget(m_table);

  m_problem = new QLabel(this);
  m_problem->setObjectName(QStringLiteral("problem"));
  layout->addWidget(m_problem);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_ok = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(640, 360);
  // The first Check sets OK and the problem line for the preset roles.
  Check();
}

std::vector<ColumnRole> CColumnDialog::roles() const {
  std::vector<ColumnRole> out;
  for (const QComboBox* list : m_lists) {
    const int k = list->currentIndex();
    // Index -1, which an empty combo reports, maps to kIgnore.
    out.push_back(k >= 0 && k < static_cast<int>(kChoices.size()) ? kChoices[static_cast<std::size_t>(k)].role
                                                                  : ColumnRole::kIgnore);
  }
  // Columns after the last one used are left out, as "--columns" would be written.
  while (!out.empty() && out.back() == ColumnRole::kIgnore) out.pop_back();
  // Example: frequency, gain, not used, not used returns two roles; if every column is unused, the
  // result is empty.
  return out;
}

void CColumnDialog::Check() {
  TablePlan plan;
  std::string reason;
  // On failure, PlanCurves's reason text replaces the curve count below the table.
  const bool ok = PlanCurves(roles(), plan, reason);
  m_ok->setEnabled(ok);
  m_problem->setText(ok ? QStringLiteral("%1 curve(s)").arg(plan.curves.size()) : QString::fromStdString(reason));
}

}  // namespace vek
