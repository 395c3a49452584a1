#pragma once

#include <functional>
#include <vector>

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "coefficients/coefficient_text.h"
#include "coefficients/firmware_controller.h"
#include "model/engine_values.h"
#include "ui/controls/tab_property_page.h"
#include "ui/review/review_page.h"

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vek {

class CComboBoxVek;
class CEditDouble;
class CPicture;
class CTabReviewCoefficientCalc;
struct CSymbol;

// The value controls of a coefficient page live on this input-page body, so that typing into one
// of them stores the entry and recalculates through the same handlers as on the input pages. Its
// refresh is the refresh of the review page that holds it.
class CCoefficientBody final : public CTabPropertyPage {
  Q_OBJECT
 public:
  CCoefficientBody(CDocSignals& signals_, CTabReviewCoefficientCalc& page);

  void OnUpdate(int hint) override;

 private:
  CTabReviewCoefficientCalc& m_page;
};

// The common ground of the five digital coefficient pages: groups of bound value fields, the
// fixed-point text fields, the radio buttons of the representation options, the copy buttons that
// put a "#define" block on the clipboard, and the compensator's circuit picture. A page subclass
// builds its groups in its constructor and supplies the page-specific refresh steps.
class CTabReviewCoefficientCalc : public CReviewPage {
  Q_OBJECT
 public:
  // Shows a message box; tests replace it to see the message without a modal dialog.
  using MessageBoxHook =
      std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)>;

  CTabReviewCoefficientCalc(CDocSignals& signals_, QWidget* parent);

  // The refresh of every coefficient page: radio buttons, display precisions (first refresh),
  // circuit picture, bound fields, fixed-point group, copy buttons, then the page's own checks.
  void OnUpdate(int hint) final;

  // Asks for the folder of the generated C files; an empty text is a cancel. Tests replace it.
  using FolderHook = std::function<QString(QWidget* parent)>;

  void SetMessageBoxHook(MessageBoxHook hook) { m_messageBox = std::move(hook); }
  void SetFolderHook(FolderHook hook) { m_folder = std::move(hook); }

  // "Save C files...": the controller in the format as portable C99, both files into a folder the
  // user picks, or a message why not (the format cannot hold a coefficient, the folder cannot be
  // written). Nothing is half-written.
  void SaveControllerCode(FirmwareFormat format);

  // The field showing a symbol's value (calculated, display or entry), its combo, and the picture.
  CEditDouble* FieldOf(int ordinal) const;
  CComboBoxVek* ComboOf(int ordinal) const;
  CPicture* picture() const { return m_picture; }

 protected:
  enum class Field {
    kCalc,       // read-only calculated value (BindCalculated)
    kDisplay,    // read-only effective value (BindDisplay)
    kEdit,       // editable effective value (BindEdit)
    kCalcCombo,  // calculated value with an editable combo of the same symbol beside it (BindCombo)
  };
  static constexpr int kDefaultDecimals = -1;

  // A group box added below the others of a layout column.
  QGroupBox* NewGroup(const QString& title, int column);
  // A labelled row with the bound field(s) of a symbol. decimals: the display precision set on the
  // first refresh (the combo keeps its own three decimals).
  void AddValue(QGroupBox* group, const QString& label, const CSymbol& symbol, Field field,
                int decimals = kDefaultDecimals);
  // A labelled read-only text field (fixed-point words, error text), named for tests.
  QLineEdit* AddText(QGroupBox* group, const QString& label, const QString& name);
  // A row of two labelled read-only text fields: a fixed-point word and the number handed to it.
  void AddTextPair(QGroupBox* group, const QString& leftLabel, QLineEdit*& left, const QString& rightLabel,
                   QLineEdit*& right, const QString& name);
  // A radio button of an exclusive group of the given group box, on its own row.
  QRadioButton* AddRadio(QGroupBox* group, QButtonGroup* buttons, const QString& text, const QString& name);
  // Radio buttons of an exclusive group side by side on one row.
  std::vector<QRadioButton*> AddRadioRow(QGroupBox* group, QButtonGroup* buttons, const QStringList& texts,
                                         const QStringList& names);
  // A push button, right-aligned; with sameRow it joins the row of buttons added last.
  QPushButton* AddButton(QGroupBox* group, const QString& text, const QString& name, bool sameRow = false);
  // A button that copies the block of the kind.
  QPushButton* AddCopyButton(QGroupBox* group, const QString& text, CoeffTextKind kind, const QString& name,
                             bool sameRow = false);
  // A "Save C files..." button for the controller in the format.
  QPushButton* AddSaveCodeButton(QGroupBox* group, FirmwareFormat format, const QString& name, bool sameRow = false);
  // A line of text across the group.
  QLabel* AddLine(QGroupBox* group, const QString& text);
  // The circuit picture, below the groups of the layout column.
  void AddPicture(int column);
  // The layout is complete: keep everything at the top left.
  void FinishLayout();

  // Puts the block of the kind on the clipboard as plain text.
  void CopyToClipboard(CoeffTextKind kind);
  // An option button was clicked: the member is chosen through the edit layer with the rules of that
  // choice (the family's own for a format), and the page refreshes with the changed symbol's ordinal.
  void ChooseOption(const CSymbol& changed, int member, CoefficientFamily family = CoefficientFamily::kGeneral);
  // Checks the button of the symbol's member (button i stands for member i); none when no button has
  // that member.
  static void CheckRadios(QButtonGroup* buttons, const std::vector<QRadioButton*>& radios, const CSymbol& symbol);
  void ShowMessage(QMessageBox::Icon icon, const QString& caption, const QString& text);

  // Fills a word field and its number field from a coefficient set entry, or shows "n/a" in both and
  // disables them.
  static void ShowFixedPointEntry(QLineEdit* word, QLineEdit* number, bool used, const std::string& text, double value);
  static void ShowNotApplicable(QLineEdit* field, bool used, const QString& text);

  const CSymbols& symbols() const { return doc().symbols(); }

  // --- page-specific refresh steps ---
  virtual void RefreshRadios() {}
  // The picture for the design, 0 to keep the one shown.
  virtual int PictureNumber(const CSymbols& s) const = 0;
  virtual void RefreshFixedPoint() {}
  virtual void EnableCopyButtons() {}
  virtual void RefreshChecks() {}

 private:
  struct Binding {
    Field field = Field::kCalc;
    int ordinal = -1;
    int decimals = kDefaultDecimals;
    CEditDouble* edit = nullptr;
    CComboBoxVek* combo = nullptr;
  };
  QVBoxLayout* Column(int column);
  QGridLayout* GridOf(QGroupBox* group) const;
  int NextRow(QGroupBox* group) const;

  CCoefficientBody* m_body = nullptr;
  QHBoxLayout* m_columns = nullptr;
  std::vector<QVBoxLayout*> m_columnLayouts;
  std::vector<Binding> m_bindings;
  CPicture* m_picture = nullptr;
  MessageBoxHook m_messageBox;
  FolderHook m_folder;
};

}  // namespace vek
