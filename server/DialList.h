#pragma once
// The dial list of the settings dialog: lines "short;name;number", at most one per short name,
// sorted without regard to case. The short name is the INI key of its line in the section DIAL.

#include <QString>
#include <QStringList>

// The telephone number of a line: the text after its last ';'.
QString DialNumber(const QString &line);

struct DialFields
{
    QString shortName;
    QString name;
    QString number;   // everything after the second ';'
};
DialFields SplitDialLine(const QString &line);

class DialList
{
public:
    enum StoreResult { Stored, Incomplete, BadShortName, ShortNameCaseClash };

    explicit DialList(const QStringList &lines = {});

    // A short name or name as stored: trimmed, without ';'.
    static QString CleanField(const QString &field);

    const QStringList &Lines() const { return m_lines; }
    bool IsEmpty() const { return m_lines.isEmpty(); }
    // The first line whose text before its first ';' equals shortName; -1 when none.
    int FindDialEntry(const QString &shortName) const;
    // Short name and name trimmed and without ';', the number as typed; a line of the same short
    // name is replaced. Refused when a field is blank, the short name holds '=', '[' or ']', or
    // it differs from another line's only in case (each would spoil the INI key).
    StoreResult Store(const QString &shortName, const QString &name, const QString &number);
    void Remove(int index);   // index must be a line of the list

private:
    void Sort();

    QStringList m_lines;
};
