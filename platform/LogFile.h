#pragma once
// A program's log: one line per event, "<time> ->text", appended and closed line by line.
// Thread-safe; a line that cannot be written is dropped silently.

#include <QString>
#include <mutex>

class LogFile
{
public:
    LogFile() = default;
    explicit LogFile(QString fileName) : m_fileName(std::move(fileName)) {}

    void setFileName(const QString &fileName);
    QString fileName() const;
    void setEnabled(bool on);
    bool enabled() const;

    void removeFile();                   // deleted at every start
    void Write(const QString &text);     // only while enabled

    static QString timeText();           // current time, "hh:mm:ss"

private:
    mutable std::mutex m_mutex;
    QString m_fileName;
    bool m_enabled = false;
};
