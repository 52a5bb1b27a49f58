#pragma once
// The general parameters of a station without widgets: the seventeen fields with their keys and
// groups, the values shown for the station's replies, the write commands, and the general
// parameter file, clipboard and print texts.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace AllgTextId {
constexpr int Caption = 220;              // pages 221, 222
constexpr int Grund = 225, Inter = 230, Tarif = 233, Kost = 237, Pegel = 240, TagBeg = 243;   // group boxes
constexpr int Copy = 18, Print = 13;      // popup items
constexpr int Files = 2510;               // file dialogs
constexpr int HelpContext = 520;
} // namespace AllgTextId

// Field indexes in table order: group 2 items 1..4, group 3 items 0..6, group 4 items 0..5.
enum AllgField {
    afStation, afGruppe, afSprache, afDatumformat,
    afIntervall, afIQ, afTQ, afTeinh, afTfix, afKostfak1, afKostfak2,
    afPegel, afStatcheck, afTagBeg, afVariabel, afTagDesMonats, afMonatDesJahres,
    AllgFieldCount
};

struct AllgFieldInfo
{
    int group;
    const char *key;          // station keyword with "=", and the key in the file
    int textId;               // caption of the label
    int tag;                  // help mode; 0: none
    const char *helpTopic;
};

inline constexpr std::array<AllgFieldInfo, AllgFieldCount> AllgFields = {{
    {2, "Station", 226, 1, "Station"},
    {2, "Gruppe", 227, 2, "Gruppe"},
    {2, "Sprache", 229, 3, "Sprache"},
    {2, "Datumformat", 228, 4, "Datumformat"},
    {3, "Intervall", 231, 5, "Intervall"},
    {3, "IQ", 232, 6, "IQ"},
    {3, "TQ", 234, 7, "TQ"},
    {3, "Teinh", 235, 8, "Teinh"},
    {3, "Tfix", 236, 9, "Tfix"},
    {3, "Kostfak1", 238, 10, "Kostfak1"},
    {3, "Kostfak2", 239, 11, "Kostfak2"},
    {4, "Pegel", 241, 12, "Pegel"},
    {4, "Statcheck", 242, 13, "Statcheck"},
    {4, "TagBeg", 244, 0, ""},
    {4, "MonBeg@", 243, 0, ""},
    {4, "MonBeg 1..12", 245, 14, "TagBeg"},
    {4, "MonBeg 0", 246, 15, "MonBeg@"},
}};

using AllgValues = std::array<QString, AllgFieldCount>;

// The steps: "whoami", the identification, then the query of groups 2, 3 and 4 (step = group).
namespace AllgStep {
constexpr int Ident = 1;
}
QStringList AllgKeywords();

// The day and month fields take part only while the variable start is checked.
bool AllgFieldActive(int field, bool variable);

// The fifth line of group 4: the month of the year is the first number, the day of the month
// the last when all after the first are equal, else "???". Not a number counts as 1.
struct MonthStart
{
    QString month;
    QString day;
};
MonthStart MonthStartOf(const QString &line);
inline constexpr const char *MixedDays = "???";

// The source number of an interval or tariff source, "99:Zeit" -> "99:Time" out of German.
QString SourceInLanguage(const QString &value, bool german);

// The write commands of one group, "Key=value", for the active fields that differ from the
// snapshot (every active field with allValues). A day shown as "???" is never written.
QStringList AllgWriteCommands(int group, const AllgValues &values, const AllgValues &snapshot, bool variable,
                              bool allValues);
// The field a write command ("Key=value") is for, -1 for none.
int AllgFieldOfCommand(const QString &command);
int AllgChangeCount(const AllgValues &values, const AllgValues &snapshot, bool variable);

// The file: the title line (always holding "ALLGEMEIN"), then "key TAB value" for all 17 fields,
// lines ending in CR LF.
QString GeneralFileTitle(const QString &titleLine);
QString GeneralFileText(const QString &title, const AllgValues &values);

struct GeneralFileLoad
{
    enum class Result { Loaded, WrongFormat } result = Result::Loaded;
    std::array<std::optional<QString>, AllgFieldCount> values;
};
// Reads the lines of a general parameter file, of any station model.
GeneralFileLoad ReadGeneralFile(const QStringList &lines);

// The clipboard and the print hold every field with its key, in table order.
QString AllgClipboardText(const AllgValues &values);
QStringList AllgPrintLines(const QString &title, const AllgValues &values);
