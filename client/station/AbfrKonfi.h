#pragma once
// Unsent-changes dialog of the station windows: what to do with changed grid cells before the
// window changes its station, loads a file or closes.

#include "AbfrDialog.h"

class QLabel;
class QAction;

// The name of a model of the model table; the first name for an index outside it.
QString ModelNameText(int modelIndex);

class TAbfrDlgKonfi : public TAbfrDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 500;
    static constexpr int CaptionId = 2979;   // client text
    // Results.
    static constexpr int Send = 1;
    static constexpr int Cancel = Cancelled;
    static constexpr int Discard = 300;
    static constexpr int Save = 301;

    explicit TAbfrDlgKonfi(QWidget *parent = nullptr);

    void Setup(int modelIndex, int count);
    void ApplyLanguageTexts();
    void FormActivate();

    QLabel *Label1;
    QLabel *Label2;
    QAction *TBtn15;
    QAction *TBtn17;
    QAction *TBtn19;
    QAction *TBtn21;
    QAction *TBtn23;

    void TBtn15Click();
    void BtnSaveClick();
    void BtnTrashClick();
    void TBtn21Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_modelIndex = 0;
    int m_count = 0;
};
