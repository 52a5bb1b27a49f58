#pragma once
// Shared by the grid tests: readable QString values in failures and column descriptions.

#include "ParaTabStyle.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline TParaTabStyle ColumnStyle(const QString &caption, uint8_t type, int length = 8,
                                 int units = 10, const QString &choices = {})
{
    TParaTabStyle s;
    s.Caption = caption;
    s.ParaColumnType = type;
    s.Length = length;
    s.WidthUnits = units;
    s.Choices = choices;
    return s;
}
