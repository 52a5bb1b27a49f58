#include "LogFile.h"
#include "CodePage.h"

#include <QFile>
#include <QTime>

void LogFile::setFileName(const QString &fileName)
{
    std::lock_guard lock(m_mutex);
    m_fileName = fileName;
}

QString LogFile::fileName() const
{
    std::lock_guard lock(m_mutex);
    return m_fileName;
}

void LogFile::setEnabled(bool on)
{
    std::lock_guard lock(m_mutex);
    m_enabled = on;
}

bool LogFile::enabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void LogFile::removeFile()
{
    std::lock_guard lock(m_mutex);
    if (!m_fileName.isEmpty())
        QFile::remove(m_fileName);
}

QString LogFile::timeText()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

void LogFile::Write(const QString &text)
{
    std::lock_guard lock(m_mutex);
    if (!m_enabled || m_fileName.isEmpty())
        return;
    QFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(UnicodeToAnsi(timeText() + QStringLiteral(" ->") + text + QStringLiteral("\r\n")));
}
