/*
 * Builds the about dialog once and refills its texts each time it is shown, so language and
 * setting changes appear on the next opening. The home and info page addresses come from the
 * PROGRAMM section through the host's settings, each with a built-in default. Clicking the icon or
 * the link opens the same address that the icon's tooltip and the link text show.
 */
#include "AboutBox.h"

#include "ChildHost.h"
#include "ClientTexts.h"
#include "SysFkts.h"
#include "TitleFit.h"
#include "WebAddress.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString HomePageKey = QStringLiteral("HOMEPAGE");
const QString InfoPageKey = QStringLiteral("INFOPAGE");
}

QString AboutVersionText(const QString &version, const QString &date)
{
    return FormatText(CaptionText(SharedTextId::AboutVersion), {version, date});
}

TAbfrDlgAbout::TAbfrDlgAbout(ChildHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    setProperty(HelpContextProperty, HelpContext);
    ProgramIcon = new QToolButton;
    ProgramIcon->setAutoRaise(true);
    ProgramIcon->setIconSize(QSize(32, 32));
    Label1 = new QLabel(QStringLiteral("OXAwin"));
    Label2 = new QLabel;
    Label3 = new QLabel;
    Label4 = new QLabel;
    Version = new QLabel;
    Label5 = new QLabel;
    Label5->setTextFormat(Qt::RichText);
    // Links are not handed to the system directly. The activation signal goes to Label5Click,
    // which reads the address from the settings again and ignores the clicked link text.
    Label5->setOpenExternalLinks(false);
    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setDefault(true);
    connect(ProgramIcon, &QToolButton::clicked, this, &TAbfrDlgAbout::ProgramIconClick);
    connect(Label5, &QLabel::linkActivated, this, &TAbfrDlgAbout::Label5Click);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    for (QLabel *label : {Label1, Label2, Label3, Label4, Version, Label5})
        texts->addWidget(label);
    auto *top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
}

// The texts are filled before the base class shows the dialog, so its size already fits them when
// it appears.
void TAbfrDlgAbout::showEvent(QShowEvent *event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void TAbfrDlgAbout::FormActivate()
{
    const QString program = QCoreApplication::applicationFilePath();
    setWindowTitle(QFileInfo(program).fileName());
    ProgramIcon->setIcon(windowIcon());
    ProgramIcon->setToolTip(Page(HomePageKey, DefaultHomePage).toDisplayString());
    Label2->setText(CaptionText(SharedTextId::AboutPurpose));
    Label3->setText(FormatText(CaptionText(SharedTextId::AboutModels), {QStringLiteral("R72xx")}));
    Label4->clear();
    Version->setText(AboutVersionText(FileVersionText(program), FileDateText(program)));
    Label5->setText(WebLinkText(Page(InfoPageKey, DefaultInfoPage)));
    // This runs last, after every text and the title are set, because the fit measures them.
    FixToContentAndTitle(this);
}

QUrl TAbfrDlgAbout::Page(const QString &key, const QString &standard) const
{
    return WebAddress(m_host.IniReadString(QStringLiteral("PROGRAMM"), key, standard));
}

void TAbfrDlgAbout::OpenWebPage(const QUrl &url)
{
    // An empty address opens nothing, so no empty URL is handed to the desktop.
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

void TAbfrDlgAbout::ProgramIconClick()
{
    OpenWebPage(Page(HomePageKey, DefaultHomePage));
}

void TAbfrDlgAbout::Label5Click()
{
    OpenWebPage(Page(InfoPageKey, DefaultInfoPage));
}
