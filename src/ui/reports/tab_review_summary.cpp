/*
 * Shows the design summary as rich text that CSummaryReport composes, with its pictures taken from
 * m_pictures, and offers saving it as RTF and mailing the transformer design. The text is rebuilt
 * in showEvent and in OnUpdate while the page is visible. Saving asks m_choosePath for a path and
 * mailing hands a mailto link to m_openUrl; both are plain function objects that the setters can
 * replace.
 */
#include "ui/reports/tab_review_summary.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/enumerations.h"
#include "report/transformer_mail.h"
#include "ui/reports/summary_pictures.h"

namespace vek {

namespace {

// Runs a modal save dialog; returns an empty string when it is cancelled or nothing is selected,
// which OnSaveSummaryAs takes as a cancel. A name typed without an extension gets ".rtf".
QString AskSummaryPath(QWidget* parent) {
  QFileDialog dialog(parent, QObject::tr("Save Summary As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({QStringLiteral("Rich Text Format (RTF) (*.rtf)"), QStringLiteral("All Files (*.*)")});
  dialog.setDefaultSuffix(QStringLiteral("rtf"));
  // An existing file is replaced without a further question, as the summary is only an export.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

}  // namespace

CTabReviewSummary::CTabReviewSummary(CDocSignals& signals_, QWidget* parent)
    : CReviewPage(signals_, parent),
      m_text(new CRichEditCtrlEx(this)),
      m_save(new QPushButton(tr("Save Summary As..."), this)),
      m_transformer(new QPushButton(tr("Generate and Email Transformer Design To..."), this)),
      m_report(&m_pictures),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_choosePath(AskSummaryPath) {
  auto* options = new QGroupBox(tr("Options"), this);
  auto* optionsLayout = new QHBoxLayout(options);
  optionsLayout->addWidget(m_save);
  optionsLayout->addWidget(m_transformer);
  optionsLayout->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(options);
  layout->addWidget(m_text, 1);

  connect(m_save, &QPushButton::clicked, this, &CTabReviewSummary::OnSaveSummaryAs);
  connect(m_transformer, &QPushButton::clicked, this, &CTabReviewSummary::EmailTransformerDesign);
  UpdateButtons();
}

void CTabReviewSummary::OnUpdate(int /*hint*/) {
  UpdateButtons();
  // A hidden page is rebuilt when it is next shown.
  if (isVisible()) Rebuild();
}

void CTabReviewSummary::showEvent(QShowEvent* event) {
  CReviewPage::showEvent(event);
  UpdateButtons();
  Rebuild();
}

void CTabReviewSummary::UpdateButtons() {
  // Disabled for a buck, the same case EmailTransformerDesign returns early on.
  m_transformer->setEnabled(doc().symbols().top.enumValue != kBuck);
}

void CTabReviewSummary::Rebuild() {
  // The report writes into the markup document that Compose hands to the callback.
  m_text->Compose([&](CMarkupDocument& box) { m_report.Build(doc(), box); });
}

bool CTabReviewSummary::SaveSummary(const QString& path, QString* error) {
  return m_text->SaveAsRtf(path, error);
}

void CTabReviewSummary::OnSaveSummaryAs() {
  // Without a chooser the path is empty and nothing is saved.
  const QString path = m_choosePath ? m_choosePath(this) : QString();
  if (path.isEmpty()) return;
  QString error;
  if (!SaveSummary(path, &error)) QMessageBox::critical(this, tr("Error"), error);
}

void CTabReviewSummary::EmailTransformerDesign() {
  if (doc().symbols().top.enumValue == kBuck) return;  // a buck has no transformer
  const std::string link = TransformerMailLink(doc().symbols());
  // StrictMode parsing of the encoded link keeps its escapes as they are.
  const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(link), QUrl::StrictMode);
  // When no mail program takes the link there is nothing more to do.
  if (m_openUrl) m_openUrl(url);
}

}  // namespace vek
