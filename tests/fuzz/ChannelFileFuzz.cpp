// Whole-channel files (".CHN") as an operator may open them: a file of another kind changes no
// grid, a loaded one keeps the grids' columns, grows them no further than a grid may grow, puts
// no control character in a cell, and saved again loads back the same values.
#include "CodePage.h"
#include "FuzzCheck.h"
#include "KanalTables.h"
#include "ParaTable.h"
#include "StationIdent.h"

#include <QRegularExpression>

namespace {

struct Grids
{
    Grids()
    {
        channels.SetColumns(ChannelColumnStyles(), QString());
        analog.SetColumns(AnalogColumnStyles(), QString());
        lon.SetColumns(LonColumnStyles(), QString());
        channels.SetRowCount(5);
        analog.SetRowCount(4);
        lon.SetRowCount(3);
    }
    ChannelFileLoad Load(const QString &text, int model)
    {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        QStringList lines = text.split(lineBreak);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return LoadChannelFileLines(lines, QStringLiteral("Kanalparameter"), model, channels, analog, lon);
    }
    QString Text() const { return ChannelFileText(QStringLiteral("Kanalparameter"), channels, analog, lon, 0); }
    bool Sound() const
    {
        for (const ParaTable *t : {&channels, &analog, &lon}) {
            if (t->RowCount() > ParaTable::MaxGrownRows)
                return false;
            for (int row = 0; row < t->RowCount(); ++row)
                for (int col = 0; col < t->ColCount(); ++col)
                    for (QChar c : t->GetCell(col, row))
                        if (c.unicode() < 0x20)
                            return false;
        }
        return channels.ColCount() == int(ChannelColumnStyles().size())
            && analog.ColCount() == int(AnalogColumnStyles().size()) && lon.ColCount() == int(LonColumnStyles().size());
    }
    ParaTable channels, analog, lon;
};

// The loader trims a line: blanks and empty values at its end are not read back (the rows a grid
// grew for those values stay empty either way).
QString WithoutEmptyTail(const QString &text)
{
    static const QRegularExpression emptyTail(QStringLiteral("[\t ]+\r\n"));
    return QString(text).replace(emptyTail, QStringLiteral("\r\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int model = data[0] % ModelCount;
    const QString text = AnsiToUnicode(QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1));
    Grids grids;
    const QString before = grids.Text();
    const ChannelFileLoad load = grids.Load(text, model);
    FUZZ_CHECK(grids.Sound());
    FUZZ_CHECK(load.notTaken >= 0 && load.notTaken <= load.total);
    if (load.result != ChannelFileLoad::Result::Loaded) {
        FUZZ_CHECK(grids.Text() == before);
        return 0;
    }
    const QString saved = grids.Text();
    Grids back;
    FUZZ_CHECK(back.Load(saved, 0).result == ChannelFileLoad::Result::Loaded);
    FUZZ_CHECK(WithoutEmptyTail(back.Text()) == WithoutEmptyTail(saved));
    return 0;
}
