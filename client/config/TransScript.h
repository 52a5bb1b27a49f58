#pragma once
// What the command transfer window computes without widgets: command tables (OEM text files of
// station commands), the command a table row sends, and transfer scripts (their keywords, the
// stamped save names and the backup of an older file).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// A row that sends nothing: empty, blank or a '#' comment.
bool IsCommentRow(const QString &row);
// The first row from..count-1 of rows that sends something; -1 when only comments are left.
int NextCommandRow(const QStringList &rows, int from);
// Whether the row starts with a station address as written in tables: a capital letter, then a
// digit or ':'.
bool StartsWithAddress(const QString &row);
// The command a row sends: "XX:" becomes the window's station, "YY:" the target's (when there
// is one); a row without an address of its own gets the window's address in front.
QString RowCommand(const QString &row, uint8_t ownStation, uint8_t targetStation);
// Whether any of the rows refers to the target station ("YY:", any case).
bool UsesTargetStation(const QStringList &rows);
// Column 0 of a table row: "row/length".
QString RowTitle(int row, const QString &command);

// Command tables are OEM (code page 850) text; lines end in CR LF or LF. Errors give the reason.
std::optional<QStringList> ReadCommandTable(const QString &fileName, QString *error);
// Transfer scripts are ANSI (Windows-1252) text, as the other files of the program.
std::optional<QStringList> ReadScriptFile(const QString &fileName, QString *error);
bool WriteCommandTable(const QString &fileName, const QStringList &rows, QString *error);
// The reply log, in the ANSI code page.
bool WriteLogFile(const QString &fileName, const QStringList &lines, QString *error);

// A script line: the keyword and its argument, the comment from the first '/' left out.
struct ScriptLine
{
    QString keyword;
    QString argument;
};
ScriptLine SplitScriptLine(const QString &line);

enum class ScriptKeyword { Empty, Load, Save, Station, Path, Host, Unknown };
// A keyword is any part of "LOAD    SAVE    STATION PATH    HOST    " (in capitals); the slot
// its first occurrence starts in names the statement.
ScriptKeyword KeywordOf(const QString &keyword);
// The 1-based number of the first line with an unknown keyword; 0 when all are known.
int FirstUnknownLine(const QStringList &lines);

// The first '$' of the base name becomes YYMMDD, a second HHMM, a third SS, from one time.
QString StampedFileName(const QString &fileName, const QDateTime &time);
// ".TXT" gives ".~XT"; an extension of fewer than two characters gives the name + "old".
QString ScriptBackupName(const QString &fileName);
// An existing regular file is renamed to its backup name, an older backup deleted first.
// Anything else at either name is left alone and reported.
bool BackUpFile(const QString &fileName, QString *error);
// A script's SAVE: the file backed up, then the log written; when the write fails the old file is
// put back in its place.
bool SaveScriptLog(const QString &fileName, const QStringList &lines, QString *error);
// The log lines an automatic run keeps: without "OK" lines (any case).
QStringList WithoutOkLines(const QStringList &lines);

// The station a STATION argument names ("A1", "a1", "B: "); 0 when it names none.
uint8_t ScriptStation(const QString &argument);
