#include "IniFile.h"
#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    m_lines.clear();
    QFile file(m_fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = AnsiToUnicode(file.readAll());
        QStringList lines = text.split('\n');
        if (text.endsWith('\n'))
            lines.removeLast();
        m_lines.reserve(lines.size());
        for (QString &line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            m_lines.push_back(Parse(line));
        }
    }
    Index();
}

IniFile::Line IniFile::Parse(const QString &text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';'))
        return line;
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.indexOf(']');
        line.kind = Kind::Header;
        line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return line;
    }
    const qsizetype eq = text.indexOf('=');
    line.kind = Kind::Key;
    line.name = (eq < 0 ? text : text.left(eq)).trimmed();
    line.value = eq < 0 ? QString() : text.mid(eq + 1).trimmed();
    return line;
}

// A written value reads back as given until the file is read again (which trims it).
IniFile::Line IniFile::KeyLine(const QString &key, const QString &value)
{
    Line line = Parse(key + '=' + value);
    line.value = value;
    return line;
}

// Sections and keys as the profile API reads them: a section named twice is one, the first of
// repeated keys counts, and keys before the first section belong to none.
void IniFile::Index()
{
    m_sections.clear();
    m_sectionIndex.clear();
    qsizetype current = -1;
    bool firstBlock = false;
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Kind::Header) {
            const QString folded = line.name.toCaseFolded();
            const auto found = m_sectionIndex.constFind(folded);
            firstBlock = found == m_sectionIndex.constEnd();
            if (firstBlock) {
                current = qsizetype(m_sections.size());
                m_sectionIndex.insert(folded, current);
                m_sections.push_back({line.name, {}, {}, i + 1});
            } else {
                current = *found;
            }
        } else if (line.kind == Kind::Key && current >= 0) {
            Section &section = m_sections[current];
            if (firstBlock)
                section.end = i + 1;
            const QString folded = line.name.toCaseFolded();
            if (!section.keyLines.contains(folded)) {
                section.keyLines.insert(folded, i);
                section.keys.push_back(i);
            }
        }
    }
}

const IniFile::Section *IniFile::FindSection(const QString &name) const
{
    const auto found = m_sectionIndex.constFind(name.toCaseFolded());
    return found == m_sectionIndex.constEnd() ? nullptr : &m_sections[*found];
}

std::optional<QString> IniFile::Value(const QString &section, const QString &key) const
{
    if (const Section *s = FindSection(section)) {
        const auto line = s->keyLines.constFind(key.toCaseFolded());
        if (line != s->keyLines.constEnd())
            return m_lines[*line].value;
    }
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

int IniFile::ReadInteger(const QString &section, const QString &key, int def, int min, int max) const
{
    const int n = ReadInteger(section, key, def);
    return n < min || n > max ? def : n;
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
    const Section *s = FindSection(section);
    if (!s) {
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back({});
        m_lines.push_back(Parse('[' + section + ']'));
        m_lines.push_back(KeyLine(key, value));
    } else if (const auto line = s->keyLines.constFind(key.toCaseFolded()); line != s->keyLines.constEnd()) {
        Line &existing = m_lines[*line];
        existing = KeyLine(existing.name, value);
    } else {
        m_lines.insert(m_lines.begin() + s->end, KeyLine(key, value));
    }
    Index();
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
        for (const qsizetype line : s->keys)
            keys << m_lines[line].name;
    return keys;
}

QStringList IniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    if (const Section *s = FindSection(section))
        for (const qsizetype line : s->keys)
            lines << m_lines[line].name + '=' + m_lines[line].value;
    return lines;
}

bool IniFile::RemoveLines(const QString &section, const std::function<bool(const Line &)> &which)
{
    const QString folded = section.toCaseFolded();
    bool inSection = false;
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    for (Line &line : m_lines) {
        if (line.kind == Kind::Header)
            inSection = line.name.toCaseFolded() == folded;
        if (!inSection || !which(line))
            kept.push_back(std::move(line));
    }
    const bool removed = kept.size() != m_lines.size();
    m_lines = std::move(kept);
    Index();
    return removed;
}

bool IniFile::EraseSection(const QString &section)
{
    return !RemoveLines(section, [](const Line &) { return true; }) || Save();
}

// Every line of the key goes, so that no repeated one turns up in its place.
bool IniFile::DeleteKey(const QString &section, const QString &key)
{
    const QString folded = key.toCaseFolded();
    return !RemoveLines(section, [&](const Line &line) {
        return line.kind == Kind::Key && line.name.toCaseFolded() == folded;
    }) || Save();
}

bool IniFile::Save() const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.text + QStringLiteral("\r\n");
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    // Settings may hold (protected) credentials: readable by the owner only.
    return WriteFileAtomically(m_fileName, UnicodeToAnsi(text), true).isEmpty();
}
