/*
 * Keeps the settings file as its raw bytes and answers every lookup by scanning lines of those
 * bytes, with m_headers holding the offset of each header line. Reads go from KeyLine through
 * ForSectionLines to LineAt, KindOf and Name, and compare names byte by byte against case-folded
 * text through a per-byte table. Writes edit m_text in place, then Index rebuilds the header
 * offsets before Save runs. Update sets m_holdSaves so that nested writes skip saving, then saves
 * once or puts the old bytes back.
 */
#include "IniFile.h"
#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <array>

namespace {

// What the text of a Windows-1252 byte is to the reader: a blank (QString::trimmed), and its
// case-folded character.
struct ByteTables
{
    // Whether each byte, read as Windows-1252, is a blank for Trimmed.
    std::array<bool, 256> space{};
    std::array<char16_t, 256> folded{};
    ByteTables()
    {
        for (int b = 0; b < 256; ++b) {
            // Each byte is decoded on its own, so bytes 0x80 to 0xFF fold by their Windows-1252
            // character, not as raw values.
            const QString c = AnsiToUnicode(QByteArray(1, char(b)));
            const QString f = c.toCaseFolded();
            space.at(b) = c.at(0).isSpace();
            // A character whose folding takes more than one unit keeps its own character, so every
            // byte maps to exactly one char16_t and SameName can compare position by position.
            folded.at(b) = (f.size() == 1 ? f : c).at(0).unicode();
        }
    }
};

const ByteTables &Tables()
{
    // Built once on first use; initialisation of a function-local static is thread-safe in C++11.
    static const ByteTables tables;
    return tables;
}

QByteArrayView Trimmed(QByteArrayView text)
{
    const ByteTables &t = Tables();
    // The byte is cast to unsigned char so that bytes 0x80 to 0xFF index 128 to 255 instead of
    // going negative.
    while (!text.isEmpty() && t.space.at(static_cast<unsigned char>(text.front())))
        text = text.sliced(1);
    while (!text.isEmpty() && t.space.at(static_cast<unsigned char>(text.back())))
        text.chop(1);
    return text;
}

// name (bytes of the file) equals a case-folded text.
bool SameName(QByteArrayView name, const QString &folded)
{
    // One byte folds to one unit, so differing lengths can never match: "PORT" (4 bytes) against
    // folded "port" (4 units) goes on to the loop.
    if (name.size() != folded.size())
        return false;
    const ByteTables &t = Tables();
    for (qsizetype i = 0; i < name.size(); ++i)
        if (t.folded.at(static_cast<unsigned char>(name.at(i))) != folded.at(i).unicode())
            return false;
    return true;
}

QString Decode(QByteArrayView bytes)
{
    return AnsiToUnicode(bytes.toByteArray());
}

} // namespace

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
    m_text.clear();
    m_loadError.clear();
    QFile file(m_fileName);
    if (file.exists()) {
        // A missing file leaves m_text empty with no error, so the first write creates it.
        if (!file.open(QIODevice::ReadOnly))
            m_loadError = file.errorString();
        else if (file.size() > MaxFileSize)
            m_loadError = QStringLiteral("file too large (%1 Byte, at most %2 Byte)").arg(file.size()).arg(MaxFileSize);
        else
            m_text = file.read(MaxFileSize + 1);
        // Catches a read that failed after a successful open.
        if (m_loadError.isEmpty() && file.error() != QFileDevice::NoError)
            m_loadError = file.errorString();
        if (!m_loadError.isEmpty()) {
            m_loadError = QStringLiteral("Cannot read %1: %2").arg(m_fileName, m_loadError);
            // With m_loadError set, Save refuses to write, so unread content is never overwritten.
            m_text.clear();
        }
    }
    Index();
}

IniFile::Line IniFile::LineAt(qsizetype start) const
{
    // For "a=1\r\nb", LineAt(0) finds '\n' at 4, so next is 5 and end drops to 3 past the '\r'.
    // LineAt(5) finds no '\n', so end and next are both 6.
    const qsizetype lf = m_text.indexOf('\n', start);
    Line line{start, lf < 0 ? m_text.size() : lf, lf < 0 ? m_text.size() : lf + 1};
    // The end > start check keeps an empty line from reading the byte before it.
    if (line.end > start && m_text.at(line.end - 1) == '\r')
        --line.end;
    return line;
}

IniFile::Kind IniFile::KindOf(const Line &line) const
{
    const QByteArrayView trimmed = Trimmed(QByteArrayView(m_text).sliced(line.start, line.end - line.start));
    // Any other non-blank line counts as a key, even one without '=': its whole trimmed text is
    // the name and ValueOf gives a null string.
    if (trimmed.isEmpty() || trimmed.front() == ';')
        return Kind::Other;
    return trimmed.front() == '[' ? Kind::Header : Kind::Key;
}

QByteArrayView IniFile::Name(const Line &line, Kind kind) const
{
    QByteArrayView text = QByteArrayView(m_text).sliced(line.start, line.end - line.start);
    if (kind == Kind::Header) {
        // sliced(1) drops the '['; without a ']' the rest of the line is the name.
        text = Trimmed(text).sliced(1);
        const qsizetype close = text.indexOf(']');
        return Trimmed(close < 0 ? text : text.first(close));
    }
    // Only the first '=' splits the line, so a value may contain '='.
    const qsizetype eq = text.indexOf('=');
    return Trimmed(eq < 0 ? text : text.first(eq));
}

QString IniFile::ValueOf(const Line &line) const
{
    const QByteArrayView text = QByteArrayView(m_text).sliced(line.start, line.end - line.start);
    const qsizetype eq = text.indexOf('=');
    return eq < 0 ? QString() : Decode(Trimmed(text.sliced(eq + 1)));
}

// The start of every header line. A section named twice is one, the first of repeated keys counts,
// and keys before the first section belong to none.
void IniFile::Index()
{
    m_headers.clear();
    for (qsizetype start = 0; start < m_text.size();) {
        const Line line = LineAt(start);
        if (KindOf(line) == Kind::Header)
            m_headers.push_back(uint32_t(start));
        start = line.next;
    }
}

void IniFile::ForSectionLines(const QString &section, const std::function<bool(const Line &)> &visit) const
{
    const QString folded = section.toCaseFolded();
    // Every header of that name is visited, so the blocks of a repeated section are read as one,
    // in file order.
    for (size_t h = 0; h < m_headers.size(); ++h) {
        const Line header = LineAt(m_headers[h]);
        if (!SameName(Name(header, Kind::Header), folded))
            continue;
        // Each block runs up to the next header of any name.
        for (qsizetype start = header.next; start < BlockEnd(h);) {
            const Line line = LineAt(start);
            if (!visit(line))
                return;
            start = line.next;
        }
    }
}

std::optional<IniFile::Line> IniFile::KeyLine(const QString &section, const QString &key) const
{
    const QString folded = key.toCaseFolded();
    std::optional<Line> found;
    ForSectionLines(section, [&](const Line &line) {
        if (KindOf(line) == Kind::Key && SameName(Name(line, Kind::Key), folded))
            found = line;
        // Returning false stops the walk at the first match, which is why the first of repeated
        // keys counts.
        return !found;
    });
    return found;
}

std::optional<QString> IniFile::Value(const QString &section, const QString &key) const
{
    if (const auto line = KeyLine(section, key))
        return ValueOf(*line);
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
    // "0x1F" gives 31, "-5" gives -5, and "abc" or an empty value gives def.
    const int n = t.startsWith("0x", Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok);
    return ok ? n : def;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def, int min, int max) const
{
    const int n = ReadInteger(section, key, def);
    // An out-of-range value is not clamped: 70000 with max 65535 gives def.
    return n < min || n > max ? def : n;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Any non-zero number reads as true; text such as "yes" is no number and gives def.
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
    // The value is written straight after '=', with no spaces.
    const QByteArray setting = '=' + UnicodeToAnsi(value);
    if (const auto line = KeyLine(section, key)) {
        const QByteArray name = Name(*line, Kind::Key).toByteArray();
        // Only [start, end) is replaced, so the line break stays. The name keeps its case as in
        // the file, but indentation and blanks around '=' are dropped.
        m_text.replace(line->start, line->end - line->start, name + setting);
    } else if (const auto h = FirstHeader(section)) {
        // A new key goes behind the last key of the section's first block.
        qsizetype at = LineAt(m_headers[*h]).next;
        // at ends up after the last key line of the first block, so comments and blank lines after
        // it stay below the new key. A block without keys gets it right after the header.
        for (qsizetype start = at; start < BlockEnd(*h);) {
            const Line l = LineAt(start);
            if (KindOf(l) == Kind::Key)
                at = l.next;
            start = l.next;
        }
        QByteArray added = UnicodeToAnsi(key) + setting + "\r\n";
        // When the line before the insertion point has no line break (the file's last line), one
        // is put in first.
        if (at > 0 && m_text.at(at - 1) != '\n')
            added.prepend("\r\n");
        m_text.insert(at, added);
    } else {
        if (!m_text.isEmpty() && !m_text.endsWith('\n'))
            m_text += "\r\n";
        // This finds the start of the last line, the one before the final '\n'. For
        // "[A]\r\nx=1\r\n" that is "x=1", which is not blank, so a blank line is added before the
        // new section.
        const Line last = LineAt(m_text.lastIndexOf('\n', m_text.size() - 2) + 1);
        if (!m_text.isEmpty() && !Trimmed(QByteArrayView(m_text).sliced(last.start, last.end - last.start)).isEmpty())
            m_text += "\r\n";
        m_text += '[' + UnicodeToAnsi(section) + "]\r\n" + UnicodeToAnsi(key) + setting + "\r\n";
    }
    // The edit has shifted the offsets of every later header.
    Index();
    // Inside Update this returns true without writing.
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

std::optional<size_t> IniFile::FirstHeader(const QString &section) const
{
    const QString folded = section.toCaseFolded();
    for (size_t h = 0; h < m_headers.size(); ++h)
        if (SameName(Name(LineAt(m_headers[h]), Kind::Header), folded))
            return h;
    return std::nullopt;
}

qsizetype IniFile::BlockEnd(size_t header) const
{
    // The last block ends at the end of the text.
    return header + 1 < m_headers.size() ? qsizetype(m_headers[header + 1]) : m_text.size();
}

bool IniFile::SectionExists(const QString &section) const
{
    return FirstHeader(section).has_value();
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return KeyLine(section, key).has_value();
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    QSet<QString> seen;
    for (const uint32_t h : m_headers) {
        const QString name = Decode(Name(LineAt(h), Kind::Header));
        // Duplicates are dropped by folded name, and each section is listed as it is first
        // spelled.
        if (!seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            names << name;
        }
    }
    return names;
}

QStringList IniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    for (const QString &line : ReadSectionValues(section))
        keys << line.section(QLatin1Char('='), 0, 0);
    return keys;
}

QStringList IniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    QSet<QString> seen;
    ForSectionLines(section, [&](const Line &line) {
        if (KindOf(line) == Kind::Key) {
            const QString key = Decode(Name(line, Kind::Key));
            if (!seen.contains(key.toCaseFolded())) {
                seen.insert(key.toCaseFolded());
                // The entry is rebuilt from the trimmed name and value, not copied from the raw
                // line.
                lines << key + '=' + ValueOf(line);
            }
        }
        return true;
    });
    return lines;
}

bool IniFile::RemoveLines(const QString &section, const std::function<bool(const Line &, Kind)> &which)
{
    const QString folded = section.toCaseFolded();
    bool inSection = false;
    QByteArray kept;
    kept.reserve(m_text.size());
    for (qsizetype start = 0; start < m_text.size();) {
        const Line line = LineAt(start);
        const Kind kind = KindOf(line);
        if (kind == Kind::Header)
            inSection = SameName(Name(line, kind), folded);
        // Kept lines are copied with their own line breaks.
        if (!inSection || !which(line, kind))
            kept.append(QByteArrayView(m_text).sliced(start, line.next - start));
        start = line.next;
    }
    // Lines are only ever dropped, so any change in size means something was removed.
    const bool removed = kept.size() != m_text.size();
    m_text = std::move(kept);
    Index();
    return removed;
}

bool IniFile::EraseSection(const QString &section)
{
    // When nothing was removed the answer is true and nothing is saved, even for a section that
    // does not exist.
    return !RemoveLines(section, [](const Line &, Kind) { return true; }) || Save();
}

// Every line of the key goes, so that no repeated one turns up in its place.
bool IniFile::DeleteKey(const QString &section, const QString &key)
{
    const QString folded = key.toCaseFolded();
    return !RemoveLines(section, [&](const Line &line, Kind kind) {
        return kind == Kind::Key && SameName(Name(line, kind), folded);
    }) || Save();
}

bool IniFile::Update(const std::function<bool()> &edits)
{
    // An Update nested in another runs its edits inside the outer one, which does the single save.
    if (m_holdSaves)
        return edits();
    const QByteArray before = m_text;
    bool saved = false;
    // The guard also runs when edits throws. Unless the save went through, it puts back m_text and
    // the header offsets.
    const auto restore = qScopeGuard([&] {
        m_holdSaves = false;
        if (!saved) {
            m_text = before;
            Index();
        }
    });
    m_holdSaves = true;
    const bool edited = edits();
    // This is cleared before Save, or Save would skip writing.
    m_holdSaves = false;
    saved = edited && Save();
    return saved;
}

bool IniFile::Save() const
{
    if (m_holdSaves)
        return true;
    // A file that was not read is not replaced, and none is written that would not be read.
    if (!m_loadError.isEmpty() || m_text.size() > MaxFileSize)
        return false;
    // Creates the folder if needed; if that fails, the write fails too and Save returns false.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    // Settings may hold (protected) credentials: readable by the owner only.
    return WriteFileAtomically(m_fileName, m_text, true).isEmpty();
}
