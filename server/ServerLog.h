#pragma once
// The server's log: "<time> ->text" lines in "DULANIP.LOG" while logging is on, a memo copy of
// the lines that ask for one, and the bus-traffic lines. Safe to call from the serial reader
// thread and under BusTransfer's lock: memo lines are always posted to the main thread's event
// loop, so no receiver runs inside a call.

#include "BusFrame.h"
#include "LogFile.h"

#include <QObject>
#include <atomic>

// Command bytes as a log or the memo may show them: station passwords cut off.
QString ShownCommand(const QByteArray &bytes);

class ServerLog : public QObject
{
    Q_OBJECT
public:
    explicit ServerLog(QObject *parent = nullptr);

    LogFile &File() { return m_file; }
    void SetProtokoll(bool on);              // the start value of PROTOKOLL
    void SetBusTraffic(bool on);             // menu "Protokoll (OXA-LAN)"
    void SetMemoCopy(bool on);               // menu "Protokoll (Server/Client)"
    void SetWriteCheck(bool on) { m_writeCheck = on; }

    // A log line; with toMemo (or the memo-copy switch on) also "<time> <text>" in the memo.
    void Message(const QString &text, bool toMemo);
    void Message(const QString &text, LogTo to);
    void FileOnly(const QString &text) { m_file.Write(text); }
    // "CR LF <name> <tick>text" with the bus-traffic switch on.
    void BusTrafficLine(const QString &name, const QByteArray &text);

signals:
    void MemoLine(const QString &line);

private:
    LogFile m_file;
    std::atomic<bool> m_traffic{false};
    std::atomic<bool> m_memoCopy{false};
    std::atomic<bool> m_writeCheck{false};
};
