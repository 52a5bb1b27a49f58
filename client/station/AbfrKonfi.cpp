/*
 * Dialog that asks what to do with unsent station changes. The caller passes the model index and
 * the change count to Setup, and each show rebuilds the labels from them in FormActivate. Each
 * tool button closes the dialog with one result, Send, Save, Discard or Cancel, and the help
 * button asks for help. The send and save buttons are set disabled together with the texts.
 */
#include "AbfrKonfi.h"

#include "ClientTexts.h"
#include "ImageList.h"
#include "StationIdent.h"

#include <QLabel>
#include <QVBoxLayout>

QString ModelNameText(int modelIndex)
{
    // An index outside the table shows as "UNKNOWN".
    return QString::fromLatin1(ModelNames.at(modelIndex >= 0 && modelIndex < ModelCount ? modelIndex : 0));
}

TAbfrDlgKonfi::TAbfrDlgKonfi(QWidget *parent)
    : TAbfrDialog(QString(), HelpContext, parent)
{
    // FormActivate replaces this text on every show.
    Label1 = new QLabel(QStringLiteral("Was soll mit den geänderten Daten geschehen ?"));
    // Plain text, so the texts are shown as they are, not as rich text.
    Label1->setTextFormat(Qt::PlainText);
    Label2 = new QLabel;
    Label2->setTextFormat(Qt::PlainText);

    TBtn15 = AddToolButton([this] { TBtn15Click(); });
    TBtn17 = AddToolButton([this] { BtnSaveClick(); });
    TBtn19 = AddToolButton([this] { BtnTrashClick(); });
    TBtn21 = AddToolButton([this] { TBtn21Click(); });
    TBtn23 = AddToolButton([this] { TBtn23Click(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(ToolBar2);
    ApplyLanguageTexts();
}

void TAbfrDlgKonfi::Setup(int modelIndex, int count)
{
    m_modelIndex = modelIndex;
    m_count = count;
}

void TAbfrDlgKonfi::ApplyLanguageTexts()
{
    setWindowTitle(CaptionText(CaptionId));
    LangToolButton(TBtn15, 103, ImageListIcon(28), true, true);
    LangToolButton(TBtn17, 104, ImageListIcon(8), true, true);
    LangToolButton(TBtn19, 111, ImageListIcon(50), true, true);
    LangToolButton(TBtn21, 112, ImageListIcon(5), true, true);
    LangToolButton(TBtn23, 107, ImageListIcon(43), true, true);
    // Sending and saving from here are not offered.
    TBtn15->setEnabled(false);
    TBtn17->setEnabled(false);
}

void TAbfrDlgKonfi::showEvent(QShowEvent *event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void TAbfrDlgKonfi::FormActivate()
{
    // The model name and the count fill the placeholders of the UnsentChanges text, using the
    // values last given to Setup.
    Label1->setText(FormatText(CaptionText(SharedTextId::UnsentChanges),
                               {ModelNameText(m_modelIndex), QString::number(m_count)}));
    Label2->setText(CaptionText(SharedTextId::UnsentQuestion));
}

void TAbfrDlgKonfi::TBtn15Click()
{
    done(Send);
}

void TAbfrDlgKonfi::BtnSaveClick()
{
    done(Save);
}

void TAbfrDlgKonfi::BtnTrashClick()
{
    done(Discard);
}

void TAbfrDlgKonfi::TBtn21Click()
{
    done(Cancel);
}
