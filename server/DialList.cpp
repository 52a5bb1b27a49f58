/*
 * Keeps dial lines "short;name;number" sorted without regard to case, with free helpers that split
 * a line into its fields. Store cleans and checks the fields, replaces any line of the same short
 * name and sorts again. Remove drops one line by index without sorting, since taking a line out of
 * a sorted list leaves it sorted.
 */
#include "DialList.h"

#include <algorithm>
#include <stdexcept>

namespace {

QString ShortNameOf(const QString &line)
{
    return line.section(';', 0, 0);
}

} // namespace

QString DialNumber(const QString &line)
{
    // With no ';' lastIndexOf gives -1, so the whole line is returned.
    return line.mid(line.lastIndexOf(';') + 1);
}

DialFields SplitDialLine(const QString &line)
{
    // section(';', 2) keeps every later ';' in the number: "a;b;1;2" gives the number "1;2".
    return {line.section(';', 0, 0), line.section(';', 1, 1), line.section(';', 2)};
}

DialList::DialList(const QStringList &lines) : m_lines(lines)
{
    Sort();
}

QString DialList::CleanField(const QString &field)
{
    // The second trim catches a space that stood before a removed ';': "ab ;" becomes "ab " and
    // then "ab".
    return field.trimmed().remove(';').trimmed();
}

int DialList::FindDialEntry(const QString &shortName) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (ShortNameOf(m_lines.at(i)) == shortName)
            return i;
    return -1;
}

DialList::StoreResult DialList::Store(const QString &shortName, const QString &name, const QString &number)
{
    const QString key = CleanField(shortName);
    const QString cleanName = CleanField(name);
    if (key.isEmpty() || cleanName.isEmpty() || number.trimmed().isEmpty())
        return Incomplete;
    if (key.contains('=') || key.contains('[') || key.contains(']'))
        return BadShortName;
    for (const QString &line : std::as_const(m_lines)) {
        const QString other = ShortNameOf(line);
        // An exact match is no clash; that line is replaced below.
        if (other != key && other.compare(key, Qt::CaseInsensitive) == 0)
            return ShortNameCaseClash;
    }
    const int old = FindDialEntry(key);
    if (old >= 0)
        m_lines.removeAt(old);
    m_lines.append(key + ';' + cleanName + ';' + number);
    Sort();
    return Stored;
}

void DialList::Remove(int index)
{
    if (index < 0 || index >= m_lines.size())
        throw std::out_of_range("dial list index");
    m_lines.removeAt(index);
}

void DialList::Sort()
{
    // stable_sort keeps lines that are equal without regard to case in their present order.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}
