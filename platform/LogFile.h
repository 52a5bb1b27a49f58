#pragma once
// A program's log: one line per event, "<time> ->text", appended. The file stays open while
// logging is on. Unbuffered, each line is flushed at once; buffered, lines wait in memory until
// Flush (or until MaxBuffered bytes wait), and a process that aborts writes them out first.
// Used on the main thread only; a line that cannot be written is dropped silently (the next
// write tries to open the file again).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <string>

class LogFile
{
public:
    LogFile() = default;
    explicit LogFile(QString fileName) : m_fileName(std::move(fileName)), m_nativeName(QFile::encodeName(m_fileName)) {}
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    static constexpr qsizetype MaxBuffered = 64 * 1024;

    void SetFileName(const QString &fileName);
    QString FileName() const;
    void SetEnabled(bool on);
    bool Enabled() const;
    void SetBuffered(bool on);

    void RemoveFile();                   // deleted at every start
    // Opens the file now rather than at the first write, while logging is on: a program short
    // of descriptors has it from the start. False when it cannot be opened.
    bool Open();
    // Once the file passes maxBytes it is renamed to oldFileName, replacing a file there, and a
    // new file begins with a line that says so.
    void SetRollover(const QString &oldFileName, qint64 maxBytes);
    // Only while enabled. True when the line is the first to wait since the last flush: the
    // owner of a buffered log then arranges the next Flush.
    bool Write(const QString &text);
    // The same for a line built straight in the buffer: BeginLine writes the time and " ->" and
    // gives the buffer to append the line's Windows-1252 bytes to (null while the log is off);
    // EndLine ends the line and answers as Write does.
    std::string *BeginLine();
    bool EndLine();
    void Flush();

    static QString TimeText();           // current time, "hh:mm:ss"

private:
    friend void FlushLogsOnAbort(int);
    void WriteOut();
    bool OpenFile();
    void CloseFile();
    void RollOver();

    // Set while the buffer changes: an abort that comes from inside leaves it alone.
    std::atomic<bool> m_busy{false};
    QString m_fileName;
    QByteArray m_nativeName;             // for the abort handler, which may not convert
    QString m_oldFileName;
    qint64 m_maxBytes = 0;               // 0: the file grows without a bound
    QFile m_file;
    std::string m_pending;               // buffered lines not yet written (kept in their room)
    bool m_enabled = false;
    bool m_buffered = false;
    bool m_firstWaiting = false;         // the line being built is the first since the last flush
};
