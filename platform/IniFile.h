#pragma once
// Settings file with the semantics of the classic profile API: sections and keys are matched
// without regard to case, the value is everything after the first '=', order is kept, nothing is
// escaped, and a missing key is told apart from an empty one. Every write is saved at once,
// atomically (temp file + rename), so a crash never leaves a half-written file. Lines a write
// does not change stay as they were, byte for byte: comments, lines before the first section,
// repeated keys (the first one counts) and lines that are no setting.
// The file is kept as its bytes (Windows-1252) and written with mode 0600; a file larger than
// MaxFileSize is not read, and no write replaces it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class IniFile
{
public:
    static constexpr qsizetype MaxFileSize = 1024 * 1024;

    explicit IniFile(QString fileName);

    const QString &FileName() const { return m_fileName; }
    bool FileExists() const;
    // Why the file on disk was not read (too large, unreadable); empty when it was read or is missing.
    const QString &LoadError() const { return m_loadError; }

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

    // Runs edits with every save held back, then saves the file once. When edits returns false,
    // throws, or the save fails, the file and the memory stay as they were before.
    bool Update(const std::function<bool()> &edits);

    // Re-reads the file from disk (writes by another program).
    void Reload();

private:
    // One line of m_text: [start, end) without its line break, next: where the following one starts.
    struct Line { qsizetype start = 0, end = 0, next = 0; };
    enum class Kind { Other, Header, Key };

    Line LineAt(qsizetype start) const;
    Kind KindOf(const Line &line) const;
    QByteArrayView Name(const Line &line, Kind kind) const;   // section or key name, trimmed
    QString ValueOf(const Line &line) const;
    std::optional<size_t> FirstHeader(const QString &section) const;   // index into m_headers
    qsizetype BlockEnd(size_t header) const;                            // where its block ends
    // Calls visit with each line of the section's blocks, headers excluded, in file order, until
    // visit returns false.
    void ForSectionLines(const QString &section, const std::function<bool(const Line &)> &visit) const;
    std::optional<Line> KeyLine(const QString &section, const QString &key) const;
    // Removes the lines of the section's blocks that `which` picks (headers are given too).
    bool RemoveLines(const QString &section, const std::function<bool(const Line &, Kind)> &which);
    void Index();
    bool Save() const;

    QString m_fileName;
    QString m_loadError;
    QByteArray m_text;                   // the file's bytes as they will be saved
    std::vector<uint32_t> m_headers;     // start of each section header line, in file order
    bool m_holdSaves = false;
};
