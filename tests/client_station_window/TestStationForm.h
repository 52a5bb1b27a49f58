#pragma once
// A small window on the station window pattern: four channels with a name and a unit.

#include "ClientTexts.h"
#include "Desktop.h"
#include "OXAunit.h"
#include "ParaGrid.h"
#include "StationForm.h"

inline TParaTabStyle Column(const QString &caption)
{
    TParaTabStyle style;
    style.Caption = caption;
    style.Length = 12;
    return style;
}

class TTestForm : public TStationForm
{
public:
    TTestForm()
        : TStationForm(new StationSteps({"whoami", "aa:dirn_,", "Kanal## **", "EEinh## **"}, 1), 300, 550, false)
    {
        Grid = new TParaGrid;
        Grid->SetColumns({Column("Kanal"), Column("Kanal"), Column("EEinh")}, QString());
        AddGridPage(Grid);
        FinishCreate();
    }
    int Kind() const override { return wkZaehl; }

    TParaGrid *Grid;

protected:
    void ModelRead() override { Grid->SetRowCount(5); }
    void ParameterLine(int step, const QString &line) override { Grid->SetColumnValues(step - 1, line, ';'); }
    void QueueGridWrites(bool allValues) override
    {
        for (int col = 1; col <= 2; ++col)
            Steps().QueueCommandText(Grid->BuildCommands(col, Steps().Keyword(col + 1), allValues), col + 1);
    }
    QString HelpTopic(const TParaGrid *, int col) const override { return KeywordName(Steps().Keyword(col + 1)); }
    int FileDialogTextId() const override { return SharedTextId::TerminalFileDialog; }
    QString GridFileHeader(const TParaGrid *) const override { return "Kanal\tKanal\tEEinh"; }
};

