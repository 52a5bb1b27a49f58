#pragma once
// Settings file with the semantics of the classic profile API: sections and keys are matched
// without regard to case, the value is everything after the first '=', order is kept, nothing is
// escaped, and a missing key is told apart from an empty one. Every write is saved at once,
// atomically (temp file + rename), so a crash never leaves a half-written file. Lines a write
// does not change stay as they were, in place: comments, lines before the first section,
// repeated keys (the first one counts) and lines that are no setting.
// The file is read and written in Windows-1252, with mode 0600.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString &FileName() const { return m_fileName; }
    bool FileExists() const;

    std::optional<QString> Value(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // A number outside min..max gives def as well.
    int ReadInteger(const QString &section, const QString &key, int def, int min, int max) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Each returns false when the file could not be saved (the value stays in memory), and when
    // the texts cannot be stored: a line break in any of them, '=' in the key or ']' in the
    // section name (nothing changes then).
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool WriteBool(const QString &section, const QString &key, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;        // keys in file order
    QStringList ReadSectionValues(const QString &section) const;  // "key=value" lines in file order
    bool EraseSection(const QString &section);
    bool DeleteKey(const QString &section, const QString &key);

    // Re-reads the file from disk (writes by another program).
    void Reload();

private:
    enum class Kind { Other, Header, Key };
    // One line of the file as it stands; lines the file is not changed at stay as they were.
    struct Line { QString text; Kind kind = Kind::Other; QString name; QString value; };
    struct Section
    {
        QString name;                       // as first spelled
        std::vector<qsizetype> keys;        // the line of each key's first occurrence, in file order
        QHash<QString, qsizetype> keyLines; // case-folded key -> that line
        qsizetype end = 0;                  // a new key goes here: after the first block's last key
    };

    static Line Parse(const QString &text);
    static Line KeyLine(const QString &key, const QString &value);
    void Index();
    const Section *FindSection(const QString &name) const;
    // Removes the lines of the section's blocks (their headers included) that `which` picks.
    bool RemoveLines(const QString &section, const std::function<bool(const Line &)> &which);
    bool Save() const;

    QString m_fileName;
    std::vector<Line> m_lines;
    std::vector<Section> m_sections;            // in file order
    QHash<QString, qsizetype> m_sectionIndex;   // case-folded name -> m_sections
};
