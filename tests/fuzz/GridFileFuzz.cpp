// Grid files as an operator may open them: each loads or is refused whole, the grid keeps its
// shape, no control character reaches a cell, and a loaded grid saved again reads back the same.
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "ParaTable.h"

#include <QFile>
#include <stdexcept>

namespace {

const QString Names = QStringLiteral("CHANNEL\tKANAL\tPULS\tZKONST\tLONID\tLONTYPE");

TParaTabStyle Column(const QString &caption, uint8_t type, int length)
{
    TParaTabStyle s;
    s.Caption = caption;
    s.ParaColumnType = type;
    s.Length = length;
    return s;
}

void MakeTable(ParaTable &t)
{
    t.SetColumns({Column("", ColText, 7), Column("Kanal", ColFree, 8), Column("Puls", ColNumber, 4),
                  Column("ZKonst", ColDecimal, 10), Column("LonID", ColIdentifier, 14),
                  Column("LonType", ColReadOnly, 8)},
                 "Kanalparameter - R7221 - A1: ");
    t.SetRowTitles({"", "CHN1", "CHN2", "CHN3", "CHN4"});
    for (int col = 1; col < t.ColCount(); ++col)
        t.SetColumnValues(col, "0;0;0;0", ';');
}

bool Clean(const ParaTable &t)
{
    for (int row = 0; row < t.RowCount(); ++row)
        for (int col = 0; col < t.ColCount(); ++col)
            for (QChar c : t.GetCell(col, row))
                if (c.unicode() < 0x20)
                    return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: the window's model, and whether the loaded grid is saved and read back.
    const char *models[] = {"R7221 ", "", "UNKNOWN", "r7221"};
    const QString model = QString::fromLatin1(models[data[0] % 4]);
    const bool saveAgain = data[0] & 0x80;
    const QString path = ScratchPath(QStringLiteral("in.kan"));
    const QString again = ScratchPath(QStringLiteral("again.kan"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data) + 1, qint64(size) - 1);
    }
    ParaTable t;
    MakeTable(t);
    const QString before = t.TableText();
    QString refused;
    try {
        refused = t.LoadGridFile(path, model, Names);
    } catch (const std::runtime_error &error) {
        refused = QString::fromStdString(error.what());   // "file too large": the window's handler reports it
    }
    FUZZ_CHECK(t.ColCount() == 6 && t.RowCount() == 5);
    FUZZ_CHECK(Clean(t));
    if (!refused.isEmpty()) {
        FUZZ_CHECK(t.TableText() == before);
        return 0;
    }
    if (!saveAgain || t.Title.contains(QLatin1Char('*')))
        return 0;   // positional files trim their fields: read back differently
    t.SaveToFile(again, Names);
    ParaTable back;
    MakeTable(back);
    FUZZ_CHECK(back.LoadGridFile(again, QString(), Names).isEmpty());
    FUZZ_CHECK(back.TableText() == t.TableText());
    return 0;
}
