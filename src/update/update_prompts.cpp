/*
 * Shows the update prompts as modal message boxes built by RunBox. Each box shows its text as
 * plain, mouse-selectable text and blocks until it is closed. AskYesNo is true only for Yes, so No
 * or any other result counts as false.
 */
#include "update/update_prompts.h"

#include <QMessageBox>

namespace vek {

namespace {

int RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, caption, text, buttons, parent);
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  return box.exec();
}

}  // namespace

bool CMessageBoxPrompts::AskYesNo(const QString& caption, const QString& text) {
  return RunBox(m_parent, QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void CMessageBoxPrompts::ShowWarning(const QString& caption, const QString& text) {
  RunBox(m_parent, QMessageBox::Warning, caption, text, QMessageBox::Ok);
}

void CMessageBoxPrompts::ShowInformation(const QString& caption, const QString& text) {
  RunBox(m_parent, QMessageBox::Information, caption, text, QMessageBox::Ok);
}

}  // namespace vek
