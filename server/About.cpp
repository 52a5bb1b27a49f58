#include "About.h"

#include "SysFkts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

QString VersionText(const QString &exeName, const QString &version, const QString &date)
{
    return QString("%1 V%2 / %3").arg(exeName.toUpper(), version, date);
}

bool IsWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
}

TFormAbout::TFormAbout(const QString &iconUrl, const QString &linkUrl, QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *programIcon = new QPushButton(this);
    programIcon->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    programIcon->setFlat(true);
    connect(programIcon, &QPushButton::clicked, this, [this, iconUrl] { OpenPage(iconUrl); });
    Version = new QLabel(this);
    Label4 = new QPushButton(linkUrl, this);
    Label4->setFlat(true);
    Label4->setCursor(Qt::PointingHandCursor);
    connect(Label4, &QPushButton::clicked, this, [this, linkUrl] { OpenPage(linkUrl); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(programIcon);
    layout->addWidget(Version);
    layout->addWidget(Label4);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}

void TFormAbout::showEvent(QShowEvent *event)
{
    const QString exe = QCoreApplication::applicationFilePath();
    setWindowTitle(QFileInfo(exe).fileName());
    Version->setText(VersionText(QFileInfo(exe).fileName(), FileVersionText(exe), FileDateText(exe, false)));
    QDialog::showEvent(event);
}

void TFormAbout::OpenPage(const QString &url)
{
    const QUrl page(url);
    if (IsWebAddress(page))
        QDesktopServices::openUrl(page);
}
