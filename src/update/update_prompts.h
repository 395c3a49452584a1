#pragma once

#include <QString>

class QWidget;

namespace vek {

// The questions and messages of the update check. The program shows them as message boxes; tests
// put a recorder in their place, so that no modal box waits for a click.
class IUpdatePrompts {
 public:
  virtual ~IUpdatePrompts() = default;
  // A question with Yes and No buttons and an information icon; true for Yes.
  virtual bool AskYesNo(const QString& caption, const QString& text) = 0;
  virtual void ShowWarning(const QString& caption, const QString& text) = 0;
  virtual void ShowInformation(const QString& caption, const QString& text) = 0;
};

// Message boxes over `parent`. The texts are shown as plain text: parts of them (version, date,
// addresses) come from the server and must not be read as markup.
class CMessageBoxPrompts : public IUpdatePrompts {
 public:
  explicit CMessageBoxPrompts(QWidget* parent) : m_parent(parent) {}
  bool AskYesNo(const QString& caption, const QString& text) override;
  void ShowWarning(const QString& caption, const QString& text) override;
  void ShowInformation(const QString& caption, const QString& text) override;

 private:
  QWidget* m_parent;
};

}  // namespace vek
