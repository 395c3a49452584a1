/*
 * Builds the program's help dialogs from resources compiled into it: an About box from the version
 * record, a licence viewer that loads an RTF page into a read-only editor, and a non-modal welcome
 * window. Pages are read through ReadResource, which registers the resource data on its first
 * call. Links clicked on the welcome page go through ResolveWelcomeLink, and only an address it
 * returns is opened on the desktop.
 */
#include "ui/help/help_dialogs.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/richtext/rtf_reader.h"
#include "update/addresses.h"
#include "update/version_record.h"

// The pages live in a static library: nothing refers to their resource data, so it is registered
// explicitly before the first read (the macro must stand outside any namespace).
static void InitHelpResources() {
  Q_INIT_RESOURCE(help);
}

namespace vek {

namespace {

QByteArray ReadResource(const QString& name) {
  // As a static local, the registration runs once, on the first read, and its initialisation is
  // thread-safe.
  static const bool registered = (InitHelpResources(), true);
  (void)registered;
  QFile file(name);
  // A missing or unreadable resource gives an empty array rather than an error.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QDialogButtonBox* OkButton(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  return buttons;
}

}  // namespace

std::unique_ptr<QDialog> CreateAboutDialog(QWidget* parent) {
  const VersionRecord& version = ProgramVersion();
  auto dialog = std::make_unique<QDialog>(parent);
  dialog->setObjectName(QStringLiteral("AboutDialog"));
  dialog->setWindowTitle(version.fileDescription);
  auto* name = new QLabel(version.internalName + QStringLiteral(", Version ") + version.fileVersion, dialog.get());
  name->setObjectName(QStringLiteral("VersionLine"));
  name->setTextFormat(Qt::PlainText);
  auto* legal = new QLabel(version.legalCopyright, dialog.get());
  legal->setObjectName(QStringLiteral("LegalLine"));
  legal->setTextFormat(Qt::PlainText);
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(name);
  layout->addWidget(legal);
  layout->addWidget(OkButton(dialog.get()));
  // The dialog takes the size of its contents and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  return dialog;
}

std::unique_ptr<QDialog> CreateLicenceDialog(QWidget* parent) {
  auto dialog = std::make_unique<QDialog>(parent);
  dialog->setObjectName(QStringLiteral("LicenceDialog"));
  dialog->setWindowTitle(QStringLiteral("Vek End-User License Agreement (EULA)"));
  auto* heading = new QLabel(
      QStringLiteral(
          "End-User License Agreement for this version of Vek which was accepted by the Licensee during installation:"),
      dialog.get());
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);
  auto* text = new QTextEdit(dialog.get());
  text->setObjectName(QStringLiteral("LicenceText"));
  text->setReadOnly(true);
  LoadRtf(*text->document(), ReadResource(QStringLiteral(":/help/licence.rtf")));
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(heading);
  layout->addWidget(text, 1);
  layout->addWidget(OkButton(dialog.get()));
  const QFontMetrics metrics(dialog->font());
  // Roughly 90 characters by 30 lines: with a 7-pixel average character and 16-pixel lines, 630 by
  // 480.
  dialog->resize(metrics.averageCharWidth() * 90, metrics.height() * 30);
  return dialog;
}

void ShowAboutDialog(QWidget* parent) {
  // exec is modal; the unique_ptr deletes the dialog as soon as it returns.
  CreateAboutDialog(parent)->exec();
}

void ShowLicenceDialog(QWidget* parent) {
  CreateLicenceDialog(parent)->exec();
}

void ShowWelcomeWindow(QWidget* parent) {
  // Not modal: the window outlives this call and deletes itself when closed.
  auto* window = new CDiaSplash(parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}

CDiaSplash::CDiaSplash(QWidget* parent, int closeDelayMs) : QDialog(parent) {
  setObjectName(QStringLiteral("WelcomeWindow"));
  setWindowTitle(QStringLiteral("www.quenlo.com"));
  setModal(false);

  m_browser = new QTextBrowser(this);
  // The browser never follows a link itself; a click only raises anchorClicked.
  m_browser->setOpenLinks(false);
  m_browser->setHtml(QString::fromUtf8(ReadResource(QStringLiteral(":/help/welcome.html"))));
  connect(m_browser, &QTextBrowser::anchorClicked, this, [](const QUrl& link) {
    const QUrl target = ResolveWelcomeLink(link);
    // An empty result, which comes from any link that is not accepted, opens nothing.
    if (!target.isEmpty()) QDesktopServices::openUrl(target);
  });

  m_close = new QPushButton(QStringLiteral("Close"), this);
  // Neither default nor auto-default, so Enter never presses Close.
  m_close->setAutoDefault(false);
  m_close->setDefault(false);
  m_close->setEnabled(false);
  connect(m_close, &QPushButton::clicked, this, &QDialog::close);

  // Close becomes usable only after a while, so that the page is seen.
  m_timer = new QTimer(this);
  m_timer->setSingleShot(true);
  m_timer->setInterval(closeDelayMs);
  connect(m_timer, &QTimer::timeout, m_close, [this] { m_close->setEnabled(true); });
  m_timer->start();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_browser, 1);
  layout->addLayout(buttons);

  // 500 by 348 dialog units: a quarter of the average character width and an eighth of the line
  // height each.
  const QFontMetrics metrics(font());
  // Example: with a 7-pixel average character and 16-pixel lines, the window starts at 875 by 696.
  resize(500 * metrics.averageCharWidth() / 4, 348 * metrics.height() / 8);
}

void CDiaSplash::keyPressEvent(QKeyEvent* event) {
  // Return and Enter are swallowed before QDialog's own key handling can act on them; Escape and
  // every other key still pass through.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

QUrl ResolveWelcomeLink(const QUrl& link) {
  if (link.scheme() == QLatin1String("vek")) {
    const QString page = link.path();
    if (page == QLatin1String("userguide")) return UserGuideUrl();
    if (page == QLatin1String("welcome")) return WelcomeUrl();
    if (page == QLatin1String("contact")) return ContactUrl();
    // Only these three pages are known under the vek scheme; any other gives an empty address.
    return QUrl();
  }
  const QString scheme = link.scheme().toLower();
  // Web addresses pass through unchanged; every other scheme is refused.
  if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) return link;
  return QUrl();
}

}  // namespace vek
