#pragma once
// A small window on the station window pattern: four channels with a name and a unit.

#include "ClientTexts.h"
#include "Desktop.h"
#include "ParaGrid.h"
#include "StationForm.h"

// The kind whose sections the test window uses.
inline constexpr WindowKind wkZaehl{10, "Zaehl"};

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
    explicit TTestForm(ChildHost &host)
        : TStationForm(host, 300, 550, false)
    {
        Grid->SetColumns({Column("Kanal"), Column("Kanal"), Column("EEinh")}, QString());
        AddGridPage(Grid);
        Steps().SetTable({{"whoami"}, {"aa:dirn_,"}, {"Kanal## **", Grid, 1}, {"EEinh## **", Grid, 2}}, 1);
        Steps().OnModelRead = [this] { Grid->SetRowCount(5); };
        FinishCreate();
    }
    WindowKind Kind() const override { return wkZaehl; }

    TParaGrid *Grid = new TParaGrid;

protected:
    int FileDialogTextId(const QWidget *page) const override
    {
        return page == Grid ? SharedTextId::TerminalFileDialog : 0;
    }
};
