#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QWidget;

namespace vek {

// The input pages' message boxes (the Generic-topology warning and the compensator-type caution) go
// through one replaceable function, so that automated runs can answer them without a modal loop.
using InputMessageBox =
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)>;

// Installs box; an empty function restores the real message box. Returns the previous one.
InputMessageBox SetInputMessageBox(InputMessageBox box);

// Shows a message with a single OK button.
void ShowInputMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text);

}  // namespace vek
