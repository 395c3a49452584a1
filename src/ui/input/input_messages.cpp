/*
 * Sends input-page messages through one installable function held in a function-local static. When
 * none is installed, it falls back to a modal QMessageBox.
 */
#include "ui/input/input_messages.h"

#include <utility>

namespace vek {

namespace {

InputMessageBox& Installed() {
  static InputMessageBox box;
  return box;
}

}  // namespace

InputMessageBox SetInputMessageBox(InputMessageBox box) {
  // std::exchange installs the new function and returns the one it replaces, so a caller can put
  // that one back later.
  return std::exchange(Installed(), std::move(box));
}

void ShowInputMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
  if (const InputMessageBox& box = Installed()) {
    box(parent, icon, caption, text);
    return;
  }
  QMessageBox message(icon, caption, text, QMessageBox::Ok, parent);
  message.setDefaultButton(QMessageBox::Ok);
  message.exec();
}

}  // namespace vek
