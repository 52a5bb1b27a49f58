#pragma once
// The chart's files: text lines of the visible samples (for files, the clipboard and the value
// table), chart text files written and read, and the auto-save files of 1000 samples.
// Windows-1252, CR LF lines.

#include <QString>

class ChartModel;

// A file name built from a caption: only letters, digits, blank, '-' and '_' are kept, so the
// name stays in the program folder; an empty result gives "MESSWERTE".
QString SafeFileBaseName(const QString &caption);
QString ChartFileInProgramFolder(const QString &caption, const QString &extension);

// "%8.2f" of a legend value; a value that does not fit the 8 places shows as a dash.
QString LegendNumber(float value);

struct TKurvenRec;
// The curve record as one line of the windows' settings: name;unit;shown;low;high;reference;colour;style.
QString KurvenRecToText(const TKurvenRec &record);

class ChartFiles
{
public:
    explicit ChartFiles(ChartModel &model);
    ChartFiles(const ChartFiles &) = delete;
    ChartFiles &operator=(const ChartFiles &) = delete;

    bool SaveInFile() const { return m_saveInFile; }
    void SetSaveInFile(bool on) { m_saveInFile = on; }   // every 1000th sample writes a file
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &name) { m_fileName = name; }

    QString HeaderLine() const;
    QString SampleLine(int position) const;          // position 0 .. VisibleCount() - 1
    QString ClipboardText() const;                   // header and visible samples
    void SaveToFile(const QString &fileName) const;  // file errors throw std::runtime_error
    // Empty when loaded or ignored (fewer than 4 lines); otherwise the message for a refused
    // file, which changed nothing. "0" lines (empty slots) are skipped. File errors throw.
    QString LoadFromFile(const QString &fileName);

    int AutoSaveCounter() const { return m_autoSaveCounter; }
    QString AutoSaveFileName() const;                // for the current counter
    void WriteAutoSaveFile();                        // throws after the counter advanced

private:
    QString VisibleLines() const;

    ChartModel &m_model;
    bool m_saveInFile = false;
    QString m_fileName;
    int m_autoSaveCounter = 0;
};
