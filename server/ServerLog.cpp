#include "ServerLog.h"

#include "Clock.h"
#include "CodePage.h"
#include "PasswordMask.h"

QString ShownCommand(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes.at(i) == Bus::STX || bytes.at(i) == Bus::SYN))
        ++i;
    return QString::fromLatin1(bytes.left(i)) + MaskPassword(OemToUnicode(bytes.mid(i)));
}

ServerLog::ServerLog(QObject *parent) : QObject(parent) {}

void ServerLog::SetProtokoll(bool on)
{
    m_file.SetEnabled(on);
}

void ServerLog::SetBusTraffic(bool on)
{
    m_traffic = on;
    m_file.SetEnabled(m_traffic || m_memoCopy);
}

void ServerLog::SetMemoCopy(bool on)
{
    m_memoCopy = on;
    m_file.SetEnabled(m_traffic || m_memoCopy);
}

void ServerLog::Message(const QString &text, bool toMemo)
{
    m_file.Write(text);
    if (!toMemo && !m_memoCopy)
        return;
    // Posted, never called: BusTransfer writes log lines while it holds its lock.
    QMetaObject::invokeMethod(this, [this, line = QString("%1 %2").arg(LogFile::TimeText(), text)] {
        emit MemoLine(line);
    }, Qt::QueuedConnection);
}

void ServerLog::Message(const QString &text, LogTo to)
{
    Message(text, to == LogTo::Memo || (to == LogTo::CheckMemo && m_writeCheck));
}

void ServerLog::BusTrafficLine(const QString &name, const QByteArray &text)
{
    if (m_traffic)
        m_file.Write(QString("\r\n%1 <%2>%3").arg(name).arg(programClock().tickMs()).arg(ShownCommand(text)));
}
