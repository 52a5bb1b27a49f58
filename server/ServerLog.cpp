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
    m_file.setEnabled(on);
}

void ServerLog::SetBusTraffic(bool on)
{
    m_traffic = on;
    m_file.setEnabled(m_traffic || m_memoCopy);
}

void ServerLog::SetMemoCopy(bool on)
{
    m_memoCopy = on;
    m_file.setEnabled(m_traffic || m_memoCopy);
}

void ServerLog::Message(const QString &text, bool toMemo)
{
    m_file.Write(text);
    if (toMemo || m_memoCopy)
        emit MemoLine(QString("%1 %2").arg(LogFile::timeText(), text));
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
