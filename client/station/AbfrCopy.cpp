/*
 * Row-copy dialog and the reading of its three fields. The caller sets SourceRow and UpperRow,
 * which fill the source and last edits on each show, while the first target edit keeps its last
 * text. OK stores ReadRowCopyRange in CopyRequest and closes with Confirmed; Cancel closes with
 * Cancelled.
 */
#include "AbfrCopy.h"

#include "ClientTexts.h"
#include "ImageList.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

RowCopyRange ReadRowCopyRange(const QString &source, const QString &first, const QString &last)
{
    // toInt gives 0 for text that is no number, and the mask keeps the low byte, so "300" becomes
    // 44 and "-1" becomes 255.
    auto low8 = [](const QString &text) { return uint8_t(text.trimmed().toInt() & 0xFF); };
    return {low8(source), low8(first), low8(last)};
}

TAbfrDlgCopy::TAbfrDlgCopy(QWidget *parent)
    : TAbfrDialog(QString(), HelpContext, parent)
{
    Edit1 = new QLineEdit(QStringLiteral("1"));
    Edit2 = new QLineEdit(QStringLiteral("1"));
    Edit3 = new QLineEdit(QStringLiteral("31"));
    Label1 = new QLabel;
    Label2 = new QLabel;
    Label3 = new QLabel;
    auto *fields = new QFormLayout;
    fields->addRow(Label1, Edit1);
    fields->addRow(Label2, Edit2);
    fields->addRow(Label3, Edit3);

    TBtn15 = AddToolButton([this] { OKBtnClick(); });
    TBtn17 = AddToolButton([this] { CancelBtnClick(); });
    TBtn23 = AddToolButton([this] { TBtn23Click(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(ToolBar2);
    ApplyLanguageTexts();
}

void TAbfrDlgCopy::ApplyLanguageTexts()
{
    setWindowTitle(CaptionText(CaptionId));
    const std::pair<QLabel *, QLineEdit *> rows[] = {{Label1, Edit1}, {Label2, Edit2}, {Label3, Edit3}};
    // The three labels take consecutive texts from SourceLabelId, 2976 to 2978, and each label
    // becomes the buddy of its edit.
    int id = SourceLabelId;
    for (const auto &[label, edit] : rows) {
        label->setText(CaptionText(id++));
        label->setBuddy(edit);
    }
    LangToolButton(TBtn15, 113, ImageListIcon(51), true, true);
    LangToolButton(TBtn17, 112, ImageListIcon(5), true, true);
    LangToolButton(TBtn23, 107, ImageListIcon(43), true, true);
}

void TAbfrDlgCopy::showEvent(QShowEvent *event)
{
    Edit1->setText(QString::number(SourceRow));
    Edit3->setText(QString::number(UpperRow));
    QDialog::showEvent(event);
}

void TAbfrDlgCopy::OKBtnClick()
{
    // The edits are read only here, so typing alone changes no request.
    m_request = ReadRowCopyRange(Edit1->text(), Edit2->text(), Edit3->text());
    done(Confirmed);
}

void TAbfrDlgCopy::CancelBtnClick()
{
    done(Cancelled);
}
