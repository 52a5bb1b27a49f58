#pragma once
// A program's log: one line per event, "<time> ->text", appended. The file stays open while
// logging is on and each line is flushed at once, so a crash loses none. Thread-safe; a line
// that cannot be written is dropped silently (the next line tries to open the file again).

#include <QFile>
#include <QString>
#include <mutex>

class LogFile
{
public:
    LogFile() = default;
    explicit LogFile(QString fileName) : m_fileName(std::move(fileName)) {}

    void SetFileName(const QString &fileName);
    QString FileName() const;
    void SetEnabled(bool on);
    bool Enabled() const;

    void RemoveFile();                   // deleted at every start
    void Write(const QString &text);     // only while enabled

    static QString TimeText();           // current time, "hh:mm:ss"

private:
    void CloseFile();                    // lock held

    mutable std::mutex m_mutex;
    QString m_fileName;
    QFile m_file;
    bool m_enabled = false;
};
