/*
 * Plain functions serve the general parameters window: the step keywords, the write commands and
 * change count built by comparing values with a snapshot, and the parsing of month-start lines and
 * source names. They also cover the general parameter file, which is a title line containing
 * ALLGEMEIN and then one CRLF-ended key, tab and value line per field. ReadGeneralFile also takes
 * the keys of older files, found by their place in fixed header strings. Clipboard and print text
 * share one key-value list in field order.
 */
#include "AllgParams.h"

#include "ClientTexts.h"
#include "OXAunit.h"

#include <QRegularExpression>

namespace {

// Each name in a header string takes a slot of 12 characters.
constexpr int HeaderSlot = 12;
constexpr int KeyWidth = 15;

// The header strings of older files: a key's 1-based position div 12 is its column.
struct Header
{
    const char *text;
    int columns;
    std::array<int, 7> fields;   // by column
};
constexpr std::array<Header, 3> Headers = {{
    {"STATION     GRUPPE      SPRACHE     DATUMFORMAT ", 4, {afStation, afGruppe, afSprache, afDatumformat}},
    {"INTERVALL   IQ          TQ          TEINH       TARIFFIX    KOSTFAK1    KOSTFAK2 ", 7,
     {afIntervall, afIQ, afTQ, afTeinh, afTfix, afKostfak1, afKostfak2}},
    // The start of the month is the day, the start of the year the month.
    {"PEGEL       STATCHECK   TAGBEG      MONBEG      JAHRBEG ", 5,
     {afPegel, afStatcheck, afTagBeg, afTagDesMonats, afMonatDesJahres}},
}};

// The field of a file key: the keys the window writes, then the header strings; -1 for none.
int FileKeyField(const QString &upperKey)
{
    // Needed because indexOf of an empty key would find position 0 and map it to the first column.
    if (upperKey.isEmpty())
        return -1;
    for (int f = 0; f < AllgFieldCount; ++f)
        if (upperKey == QString::fromLatin1(AllgFields.at(size_t(f)).key).toUpper())
            return f;
    for (const Header &header : Headers) {
        const qsizetype at = QString::fromLatin1(header.text).indexOf(upperKey);
        if (at < 0)
            continue;
        // No key reaches past the last column: each header ends in its last name and a blank.
        const int column = int(at + 1) / HeaderSlot;
        // "IQ" starts at 12 in the second header, and (12 + 1) / 12 = 1 gives afIQ; "KOSTFAK2" at
        // 72 gives column 6. The column count guards the zero-filled tail of the shorter field
        // arrays.
        return column < header.columns ? header.fields.at(size_t(column)) : -1;
    }
    return -1;
}

int NumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

QStringList AllgKeywords()
{
    return {QStringLiteral("whoami"), QStringLiteral("aa:dirn_,aa:sprache#,"),
            QStringLiteral("Station#,Gruppe#,Sprache#,Datumformat#"),
            QStringLiteral("Intervall#,IQ#,TQ#,Teinh#,Tfix#,Kostfak1#,Kostfak2#"),
            QStringLiteral("Pegel#,Statcheck#,TagBeg,MonBeg@,!,MonBeg## **")};
}

bool AllgFieldActive(int field, bool variable)
{
    // The day and month of the month start are active only while the start is variable; every
    // other field always is.
    return variable || (field != afTagDesMonats && field != afMonatDesJahres);
}

MonthStart MonthStartOf(const QString &line)
{
    // split always yields at least one part, so front() has an element even for an empty line,
    // which gives month 1 and day 1; non-numeric parts count as 1.
    const QStringList fields = line.split(QLatin1Char(';'));
    std::vector<int> numbers;
    for (const QString &field : fields)
        numbers.push_back(NumberOr(field, 1));
    MonthStart start;
    start.month = QString::number(numbers.front());
    // The first number is the month and the rest are days: "3;15;15" gives month 3 and day 15,
    // "3;15;16" gives the mixed-days text, and "3" alone has no days, so the day is 3 as well.
    const bool equal = std::all_of(numbers.begin() + 1, numbers.end(), [&](int n) { return n == numbers.back(); });
    start.day = equal ? QString::number(numbers.back()) : QString::fromLatin1(MixedDays);
    return start;
}

QString SourceInLanguage(const QString &value, bool german)
{
    // Without a colon the index is -1, so the whole value is the name and nothing stands before
    // it: in English "99:Zeit" gives "99:Time" and "Zeit" gives "Time".
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    const QString name = value.mid(colon + 1);
    if (!german && name.contains(QStringLiteral("eit")))
        return value.left(colon + 1) + QStringLiteral("Time");
    if (german && name.contains(QStringLiteral("ime")))
        return value.left(colon + 1) + QStringLiteral("Zeit");
    return value;
}

QStringList AllgWriteCommands(int group, const AllgValues &values, const AllgValues &snapshot, bool variable,
                              bool allValues)
{
    QStringList commands;
    for (int f = 0; f < AllgFieldCount; ++f) {
        const AllgFieldInfo &info = AllgFields.at(size_t(f));
        const QString &value = values.at(size_t(f));
        if (info.group != group || !AllgFieldActive(f, variable) || (!allValues && value == snapshot.at(size_t(f))))
            continue;
        // The days differ from month to month: the station keeps them.
        if (f == afTagDesMonats && value == QLatin1String(MixedDays))
            continue;
        // Only the interval is converted, to seconds through IntervalSeconds; each command is
        // key=value.
        const QString written = f == afIntervall ? IntervalSeconds(value) : value;
        commands += QString::fromLatin1(info.key) + QLatin1Char('=') + written;
    }
    return commands;
}

int AllgFieldOfCommand(const QString &command)
{
    // The text BeforeChar gives for '=' is matched case-sensitively against the window's keys,
    // with -1 for none.
    const QString key = BeforeChar(command, QLatin1Char('='));
    for (int f = 0; f < AllgFieldCount; ++f)
        if (key == QLatin1String(AllgFields.at(size_t(f)).key))
            return f;
    return -1;
}

int AllgChangeCount(const AllgValues &values, const AllgValues &snapshot, bool variable)
{
    int count = 0;
    for (int f = 0; f < AllgFieldCount; ++f)
        if (AllgFieldActive(f, variable) && values.at(size_t(f)) != snapshot.at(size_t(f)))
            ++count;
    return count;
}

QString GeneralFileTitle(const QString &titleLine)
{
    // Files are known by this word, whatever the language of the caption.
    if (titleLine.toUpper().contains(QLatin1String("ALLGEMEIN")))
        return titleLine;
    return QStringLiteral("ALLGEMEIN - ") + titleLine;
}

QString GeneralFileText(const QString &title, const AllgValues &values)
{
    // The title comes first, then one key-tab-value line per field in field order, each ended by
    // CRLF.
    QString text = title + QStringLiteral("\r\n");
    for (int f = 0; f < AllgFieldCount; ++f)
        text += QString::fromLatin1(AllgFields.at(size_t(f)).key) + QLatin1Char('\t') + values.at(size_t(f))
              + QStringLiteral("\r\n");
    return text;
}

GeneralFileLoad ReadGeneralFile(const QStringList &lines)
{
    GeneralFileLoad load;
    // A file needs more than 12 lines and ALLGEMEIN in its first line; GeneralFileText writes a
    // line per field after the title, and the box table there holds at least 17 fields, so its own
    // files pass.
    if (lines.size() <= 12 || !lines.first().toUpper().contains(QLatin1String("ALLGEMEIN"))) {
        load.result = GeneralFileLoad::Result::WrongFormat;
        return load;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A line without a tab serves as both key and value; keys are compared in capitals.
        const QString key = (tab < 0 ? line : line.left(tab)).toUpper();
        const QString value = tab < 0 ? line : line.mid(tab + 1);
        const int field = FileKeyField(key);
        // Unknown keys are ignored, a repeated key keeps its last value, and fields never named
        // keep their default.
        if (field >= 0)
            load.values.at(size_t(field)) = value;
    }
    return load;
}

// The keys of the clipboard and the print, each with its own field.
static std::vector<std::pair<QString, QString>> AllgPairs(const AllgValues &values)
{
    std::vector<std::pair<QString, QString>> pairs;
    for (int f = 0; f < AllgFieldCount; ++f)
        pairs.emplace_back(QString::fromLatin1(AllgFields.at(size_t(f)).key), values.at(size_t(f)));
    return pairs;
}

QString AllgClipboardText(const AllgValues &values)
{
    QStringList lines;
    for (const auto &[key, value] : AllgPairs(values))
        lines += key + QLatin1Char('\t') + value;
    // No line end follows the last pair.
    return lines.join(QStringLiteral("\r\n"));
}

QStringList AllgPrintLines(const QString &title, const AllgValues &values)
{
    QStringList lines;
    for (const auto &[key, value] : AllgPairs(values))
        lines += key.leftJustified(KeyWidth, QLatin1Char(' '), true) + value;
    return PrintedTextLines(title, lines, 2);
}
