#pragma once
// Settings over two plain tables shaped as the optimisation window's: the power table with six
// relays and the time table with one empty row; 64 channels of factor 3600 in kW, interval 900.

#include "OptiProgramme.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

struct OptiTables
{
    ParaTable Leist;
    ParaTable Zeit;
    OptiSettings S;

    OptiTables()
    {
        Leist.SetRowCount(6);
        Leist.SetFixedRows(2);
        Leist.SetColumns(std::vector<TParaTabStyle>(7), QString());
        Zeit.SetRowCount(2);
        Zeit.SetColumns(std::vector<TParaTabStyle>(5), QString());
        InitTimeTableRows(Zeit, 1);
        S.TableLeist = &Leist;
        S.TableZeit = &Zeit;
        S.Factors.fill(3600);
        S.Units.fill(QStringLiteral("kW"));
    }

    // Relay column n: shedding, reconnection, lead time, minimum duration.
    void Relay(int n, const QString &shed, const QString &reconnect, const QString &lead, const QString &duration)
    {
        Leist.SetCell(n, LeistRow::Shedding, shed);
        Leist.SetCell(n, LeistRow::Reconnection, reconnect);
        Leist.SetCell(n, LeistRow::LeadTime, lead);
        Leist.SetCell(n, LeistRow::MinDuration, duration);
    }

    // Fills the next time-table row, the first one included.
    void Time(const QString &day, const QString &time, const QString &pmax, const QString &condition = {})
    {
        const int row = ++TimeRows;
        if (row >= Zeit.RowCount())
            Zeit.SetRowCount(row + 1);
        const QStringList cells{QStringLiteral("%1.").arg(row), day, time, pmax, condition};
        for (int col = 0; col < cells.size(); ++col)
            Zeit.SetCell(col, row, cells.at(col));
    }
    int TimeRows = 0;

    QStringList Column(const ParaTable &t, int col) const
    {
        QStringList cells;
        for (int row = 0; row < t.RowCount(); ++row)
            cells << t.GetCell(col, row);
        return cells;
    }
    QStringList Row(const ParaTable &t, int row) const { return t.RowAsLine(row, '|').split('|'); }
};
