/*
 * Builds the about dialog: a flat icon button and a rich-text link label each open a stored
 * address through QDesktopServices, and a version label shows the running executable's version and
 * date. The constructor only lays out the widgets and wires the clicks. showEvent calls
 * FormActivate before the base class shows the dialog, so the caption and version text, the fitted
 * size and the centred position are set on every show.
 */
#include "About.h"

#include "SysFkts.h"
#include "TitleFit.h"
#include "WebAddress.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

// Only the name is upper-cased, e.g. "srv", "1.2", "d" gives "SRV V1.2 / d".
QString VersionText(const QString &exeName, const QString &version, const QString &date)
{
    return QString("%1 V%2 / %3").arg(exeName.toUpper(), version, date);
}

// An empty argument is replaced by DefaultHomePage or DefaultInfoPage before WebAddress converts
// it.
TFormAbout::TFormAbout(const QString &iconUrl, const QString &linkUrl, QWidget *parent)
    : QDialog(parent),
      m_iconUrl(WebAddress(iconUrl.isEmpty() ? DefaultHomePage : iconUrl)),
      m_linkUrl(WebAddress(linkUrl.isEmpty() ? DefaultInfoPage : linkUrl))
{
    auto *layout = new QVBoxLayout(this);
    ProgramIcon = new QPushButton(this);
    ProgramIcon->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    ProgramIcon->setIconSize(QSize(32, 32));
    ProgramIcon->setFlat(true);
    ProgramIcon->setToolTip(m_iconUrl.toDisplayString());
    connect(ProgramIcon, &QPushButton::clicked, this, [this] { OpenPage(m_iconUrl); });
    Version = new QLabel(this);
    Label4 = new QLabel(WebLinkText(m_linkUrl), this);
    Label4->setTextFormat(Qt::RichText);
    // The href inside the label text is ignored: any activated link opens m_linkUrl.
    connect(Label4, &QLabel::linkActivated, this, [this] { OpenPage(m_linkUrl); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(ProgramIcon, 0, Qt::AlignHCenter);
    layout->addWidget(Version, 0, Qt::AlignHCenter);
    layout->addWidget(Label4, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
}

void TFormAbout::FormActivate()
{
    const QString exe = QCoreApplication::applicationFilePath();
    setWindowTitle(QFileInfo(exe).fileName());
    Version->setText(VersionText(QFileInfo(exe).fileName(), FileVersionText(exe), FileDateText(exe, false)));
    // Fixed at the size of the texts just set, and wide enough for the caption.
    FixToContentAndTitle(this);
    // screen() may be null, and then the dialog is not moved; centring uses rect() after the
    // resize, so it must follow FixToContentAndTitle.
    if (const QScreen *shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

void TFormAbout::showEvent(QShowEvent *event)
{
    // Texts and size are set before the base class shows the dialog, so it first appears already
    // filled and fitted.
    FormActivate();
    QDialog::showEvent(event);
}

void TFormAbout::OpenPage(const QUrl &url)
{
    // An address that WebAddress left empty opens nothing.
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}
