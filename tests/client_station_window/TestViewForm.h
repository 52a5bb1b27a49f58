#pragma once
// A small measurement view on the base: a table of two fixed rows under its captions, eight tool
// buttons with their own rows, and a unit polled every second.

#include "ClientTexts.h"
#include "Desktop.h"
#include "ParaGrid.h"
#include "StationForm.h"

#include <QLabel>

// The kind whose sections the test window uses.
inline constexpr WindowKind wkWerte{9, "Werte"};

class TTestViewForm : public TStationForm
{
public:
    explicit TTestViewForm(ChildHost &host) : TStationForm(host, 300, 550, true)
    {
        TParaTabStyle style;
        style.Length = 12;
        Grid->SetColumns({style, style}, QString());
        Grid->SetFixedRows(2);   // the first channel stands under the captions
        AddGridPage(Grid);
        AddPage(Polled);
        Steps().SetTable({{"whoami"}, {"aa:dirn_,"}, {"Kanal## **", Grid, 1}}, 1);
        Steps().OnModelRead = [this] { Grid->SetRowCount(5); };
        auto count = [this](int n) { return [this, n] { Clicks.push_back(n); }; };
        ToolRows rows;
        rows.busy = {0, 0, 0, 0, 0, 0, 1, 1};
        rows.ready = {1, 1, 1, 1, 1, 1, 1, 1};
        rows.noAccess = {1, 0, 1, 0, 1, 0, 1, 1};
        rows.timeout = {0, 0, 0, 0, 0, 0, 0, 1};
        SetToolBar({{102, count(0)}, {103, count(1)}, {104, count(2)}, {105, count(3)},
                    {111, count(4)}, {112, count(5)}, {106, count(6)}, {107, count(7)}},
                   rows);
        FinishCreate();
    }
    WindowKind Kind() const override { return wkWerte; }

    TParaGrid *Grid = new TParaGrid;
    QLabel *Polled = new QLabel;
    std::vector<int> Clicks;
    int PollReplies = 0;

protected:
    void LoadFinished(bool) override { StartViewPolling(); }
    QString PollCommand() const override { return QStringLiteral("EEinh 1#"); }
    void PollLines(const QStringList &lines) override
    {
        ++PollReplies;
        Polled->setText(lines.value(0));
    }
};
