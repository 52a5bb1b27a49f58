#pragma once
// Row-copy dialog of the station windows ("Zeile kopieren"): source row and target range.

#include "AbfrDialog.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QAction;

// The rows of a copy request: each text read as a number (0 when it is none) and taken to its
// low 8 bits. Nothing else is checked: the grid keeps the copy within its data rows.
struct RowCopyRange
{
    uint8_t Source = 0;
    uint8_t First = 0;
    uint8_t Last = 0;
};
RowCopyRange ReadRowCopyRange(const QString &source, const QString &first, const QString &last);

class TAbfrDlgCopy : public TAbfrDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 1500;
    static constexpr int Confirmed = 1;
    // Caption and the labels of the three edits (client texts).
    static constexpr int CaptionId = 2975, SourceLabelId = 2976, FirstLabelId = 2977, LastLabelId = 2978;

    explicit TAbfrDlgCopy(QWidget *parent = nullptr);

    int SourceRow = 1;      // set by the caller before showing
    int UpperRow = 31;      // proposed last target row (the caller's bound), no limit

    // The rows chosen, valid after a result of Confirmed.
    const RowCopyRange &CopyRequest() const { return m_request; }

    QLineEdit *Edit1;       // source row
    QLineEdit *Edit2;       // first target row
    QLineEdit *Edit3;       // last target row
    QLabel *Label1, *Label2, *Label3;
    QAction *TBtn15;
    QAction *TBtn17;
    QAction *TBtn23;

    void ApplyLanguageTexts();

    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    RowCopyRange m_request;
};
