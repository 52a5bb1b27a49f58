/*
 * Builds the recorder's station requests from the command and register tables. It also clamps edit
 * texts into the rate and stack limits, picks an analog unit and keeps a free command only when
 * password masking leaves it unchanged.
 */
#include "SchreibRequests.h"

#include "OXAunit.h"
#include "PasswordMask.h"

#include <algorithm>
#include <cstdint>

// Indexed at RecorderQuantityBase + item, so item 2 lands on the empty entry 8.
const std::array<const char *, 13> RecorderCommandTable = {
    "whoami", "aa:dirn_,", "eeinh## **", "peinh## **", "AnaUSel## **", "Kanal## **", "pmom~## ",
    "eint~## ", "", "ana~## ", "anan~## ", "anar~## ", "anars~## "};

const std::array<RecorderRegister, 15> RecorderRegisterTable = {{
    {"RegU", "V"}, {"RegU1", "V"}, {"RegU1N", "V"}, {"RegU2", "V"}, {"RegU2N", "V"},
    {"RegI", "A"}, {"RegIN", "A"}, {"RegIPhase", "DEG"}, {"RegP", "W"}, {"RegQ", "VAR"},
    {"RegQDIN", "VAR"}, {"RegQGW", "VAR"}, {"RegS", "VA"}, {"RegF", "Hz"}, {"RegXW", "0-1"},
}};

namespace {

int NumberOr(const QString &text, int def)
{
    bool ok = false;
    // Blanks are removed first, so " 1 2" reads as 12.
    const int value = QString(text).remove(QLatin1Char(' ')).toInt(&ok);
    return ok ? value : def;
}

} // namespace

QString BuildPrintSuffix(int count)
{
    // Example: count 2 gives `! "%!;%!"`; zero or a negative count gives `! "` alone.
    QString suffix = QStringLiteral("! \"") + QStringLiteral("%!;").repeated(std::max(count, 0));
    if (count > 0)
        suffix.back() = QLatin1Char('"');
    return suffix;
}

QString ChannelRequestText(int item, const std::vector<int> &channels)
{
    std::vector<uint8_t> bytes;
    for (int channel : channels)
        if (channel >= 1 && channel <= 255)
            bytes.push_back(uint8_t(channel));
    // .at throws std::out_of_range for an item outside 0..6.
    return QStringLiteral("datum~//,") + QLatin1String(RecorderCommandTable.at(size_t(RecorderQuantityBase + item)))
         + RangeListText(bytes);
}

QString CommandRequestText(const QString &command, int count)
{
    return QStringLiteral("datum~//,dr,") + command + QLatin1Char(',') + BuildPrintSuffix(count);
}

QString RegisterRequestText(const std::vector<int> &rows)
{
    QString terms;
    // Prepending reverses the rows: rows 0 and 5 give "RegI#-,RegU#-,".
    for (int row : rows)
        terms.prepend(QLatin1String(RecorderRegisterTable.at(size_t(row)).Name) + QStringLiteral("#-,"));
    return QStringLiteral("datum~//,") + terms + BuildPrintSuffix(int(rows.size()));
}

int RateOf(const QString &text)
{
    // Example: "90" gives 60, "x" gives 3.
    return std::clamp(NumberOr(text, DefaultRate), MinRate, MaxRate);
}

int StackOf(const QString &text)
{
    return std::clamp(NumberOr(text, MinStack), MinStack, MaxStack);
}

QString AnalogUnitText(QChar code, const QString &energyUnit, const QString &powerUnit)
{
    return code == QLatin1Char('1') ? energyUnit : code == QLatin1Char('2') ? powerUnit : QString();
}

QString StorableCommand(const QString &command)
{
    return MaskPassword(command) == command ? command : QString();
}
