#include "ServerLog.h"

#include "Clock.h"
#include "CodePage.h"

#include <cctype>

QString Quoted(const QString &text)
{
    if (text.size() <= MaxQuoted)
        return text;
    return text.left(MaxQuoted) + QString("... (%1 more)").arg(text.size() - MaxQuoted);
}

QString ShownCommand(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes.at(i) == Bus::STX || bytes.at(i) == Bus::SYN))
        ++i;
    // The bus never sees SYN and SUB: a word they split reaches it whole.
    QByteArray text = bytes.mid(i);
    text.removeIf([](char c) { return c == Bus::SYN || c == Bus::SUB; });
    return Quoted(QString::fromLatin1(bytes.left(i)) + MaskPassword(OemToUnicode(text)));
}

QString ReceivedTextFilter::Take(const QByteArray &bytes)
{
    const QString text = OemToUnicode(bytes);   // a character for each byte
    QString shown;
    shown.reserve(text.size());
    qsizetype from = 0;
    const auto wordStarts = [&](qsizetype at) {
        shown += m_filter.Take(QStringView(text).sliced(from, at - from));
        shown += m_filter.StartWord();
        from = at;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (m_sumLeft > 0) {
            if (std::isxdigit(uchar(c))) {
                if (--m_sumLeft == 0)
                    wordStarts(i + 1);
                continue;
            }
            m_sumLeft = 0;
            wordStarts(i);
        }
        if (m_headerLeft > 0) {
            if (--m_headerLeft == 0)
                wordStarts(i + 1);
        } else if (c == Bus::ACK) {
            m_headerLeft = 2;
        } else if (c == Bus::SUB) {
            m_sumLeft = 4;
        }
    }
    shown += m_filter.Take(QStringView(text).sliced(from));
    return shown;
}

void ReadComLine::WriteTo(ServerLog &log)
{
    if (m_bytes.isEmpty())
        return;
    if (log.Wants(false)) {
        const QString shown = m_filter.Take(m_bytes);
        log.FileOnly(QString("READCOM: %1/%2").arg(m_bytes.size()).arg(shown.size() > MaxQuoted ? shown.left(MaxQuoted) + "..." : shown));
    } else {
        // Lines of a reply begin after a line end: the filter of the next starts there.
        m_filter = ReceivedTextFilter{};
    }
    m_bytes.clear();
}

void ReadComLine::Reset()
{
    *this = ReadComLine{};
}

ServerLog::ServerLog(QObject *parent) : QObject(parent)
{
    m_file.SetBuffered(true);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &ServerLog::Flush);
}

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

void ServerLog::Write(const QString &text)
{
    if (m_file.Write(text))
        m_flushTimer.start();
}

void ServerLog::FileOnly(const QString &text)
{
    Write(text);
}

void ServerLog::Message(const QString &text, bool toMemo)
{
    Write(text);
    if (toMemo || m_memoCopy)
        emit MemoLine(QString("%1 %2").arg(LogFile::TimeText(), text));
}

void ServerLog::Message(const QString &text, LogTo to)
{
    Message(text, ToMemo(to));
}

void ServerLog::BusTrafficLine(const QString &name, const QByteArray &text)
{
    if (m_traffic)
        Write(QString("\r\n%1 <%2>%3").arg(name).arg(programClock().tickMs()).arg(ShownCommand(text)));
}
