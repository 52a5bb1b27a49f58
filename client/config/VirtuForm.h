#pragma once
// The virtual-channel window: the operator loads the channel lists of stations, picks source
// channels with a factor, selects the target channel and generates the background programme
// that sums the sources into the target; the programme is sent to the station and read back.
// No grid, no files, no "Senden an": one page of its own and four tool buttons.

#include "StationForm.h"
#include "VirtuSources.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace VirtuStep {
constexpr int Ident = 1, Names = 2, Programme = 3;
}

inline constexpr WindowKind wkVirtu{8, "Virtu"};

class TVirtuForm : public TStationForm
{
    Q_OBJECT
public:
    explicit TVirtuForm(ChildHost &host);
    WindowKind Kind() const override { return wkVirtu; }

    QLabel *LabQuell, *LabZiel, *LabFak, *Label3, *Label4, *LabHiNr, *LabProg;
    QListWidget *ListQuell, *ListZiel;
    QPushButton *BtnPlus, *BtnMinus, *BtnMal, *BtnDelete, *BtnGene, *BtnHDel;
    QLineEdit *EditFak, *EditProg;
    QSpinBox *SpinHiNr;

    TKanalCollection Sources;
    int ProgrammeNumber = 0;   // the background programme shown
    int ChannelCount = 0;      // the model's channels

    void AddSources(long double factor);
    void BtnPlusClick();
    void BtnMinusClick();
    void BtnMalClick();
    void BtnDeleteClick();
    void BtnGeneClick();
    void BtnHDelClick();
    void BtnSendClick();
    void TBtn19Click();
    void SpinHiNrChange();
    // Drag and drop from ListQuell onto ListZiel adds the selected channels with factor 1.
    bool ListZielDragOver(const QObject *source) const;
    void ListQuellEndDrag(const QObject *target);

protected:
    void WMStationTimeout() override;
    void LoadFinished(bool writeAllowed) override;
    void ApplyWindowTexts() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ReadLine(const CommandRecord &head, int index, const QString &line);
    void ModelRead();
    void Identified();
    void ReadProgramme(const QString &command);
    void ShowChosen();
    void Message(const QString &text);
};
