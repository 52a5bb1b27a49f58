#include "IniFile.h"
#include "CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName))
{
    Reload();
}

bool IniFile::FileExists() const
{
    return QFileInfo::exists(m_fileName);
}

void IniFile::Reload()
{
    m_sections.clear();
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = AnsiToUnicode(file.readAll());
    Section *current = nullptr;
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';'))
            continue;
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = FindSection(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf('=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        bool found = false;
        for (Entry &e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                found = true;   // the first occurrence wins, as the profile API reads it
                break;
            }
        if (!found)
            current->entries.push_back({key, value});
    }
}

IniFile::Section *IniFile::FindSection(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::FindSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->FindSection(name);
}

std::optional<QString> IniFile::Value(const QString &section, const QString &key) const
{
    if (const Section *s = FindSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return std::nullopt;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    return Value(section, key).value_or(def);
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const auto v = Value(section, key);
    if (!v)
        return def;
    bool ok = false;
    const QString t = v->trimmed();
    const int n = t.startsWith("0x", Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok);
    return ok ? n : def;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// The file has no escaping: a line break anywhere, '=' in a key or ']' in a section name would
// be read back as other lines, keys or sections.
static bool Storable(const QString &section, const QString &key, const QString &value)
{
    const auto breaks = [](const QString &text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    return !breaks(section) && !breaks(key) && !breaks(value) && !key.contains(QLatin1Char('='))
        && !section.contains(QLatin1Char(']'));
}

bool IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (!Storable(section, key, value))
        return false;
    Section *s = FindSection(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    auto it = std::find_if(s->entries.begin(), s->entries.end(),
                           [&](const Entry &e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
    if (it == s->entries.end())
        s->entries.push_back({key, value});
    else
        it->value = value;
    return Save();
}

bool IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString &section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return Value(section, key).has_value();
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = FindSection(section))
        for (const Entry &e : s->entries)
            keys << e.key;
    return keys;
}

QStringList IniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    if (const Section *s = FindSection(section))
        for (const Entry &e : s->entries)
            lines << e.key + '=' + e.value;
    return lines;
}

bool IniFile::EraseSection(const QString &section)
{
    const auto before = m_sections.size();
    std::erase_if(m_sections, [&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
    return before == m_sections.size() || Save();
}

bool IniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *s = FindSection(section);
    if (!s)
        return true;
    const auto before = s->entries.size();
    std::erase_if(s->entries, [&](const Entry &e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
    return before == s->entries.size() || Save();
}

bool IniFile::Save() const
{
    QString text;
    for (const Section &s : m_sections) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += '[' + s.name + QStringLiteral("]\r\n");
        for (const Entry &e : s.entries)
            text += e.key + '=' + e.value + QStringLiteral("\r\n");
    }
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    // Settings may hold (protected) credentials: readable by the owner only.
    return WriteFileAtomically(m_fileName, UnicodeToAnsi(text), true).isEmpty();
}
