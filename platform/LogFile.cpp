#include "LogFile.h"
#include "CodePage.h"

#include <QTime>
#include <sys/stat.h>

void LogFile::SetFileName(const QString &fileName)
{
    std::lock_guard lock(m_mutex);
    CloseFile();
    m_fileName = fileName;
}

QString LogFile::FileName() const
{
    std::lock_guard lock(m_mutex);
    return m_fileName;
}

void LogFile::SetEnabled(bool on)
{
    std::lock_guard lock(m_mutex);
    m_enabled = on;
    if (!on)
        CloseFile();
}

bool LogFile::Enabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void LogFile::RemoveFile()
{
    std::lock_guard lock(m_mutex);
    CloseFile();
    if (!m_fileName.isEmpty())
        QFile::remove(m_fileName);
}

QString LogFile::TimeText()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

void LogFile::CloseFile()
{
    if (m_file.isOpen())
        m_file.close();
}

void LogFile::Write(const QString &text)
{
    std::lock_guard lock(m_mutex);
    if (!m_enabled || m_fileName.isEmpty())
        return;
    // A file deleted meanwhile (another log of the same name starts anew) is made again.
    struct stat info {};
    if (m_file.isOpen() && (::fstat(m_file.handle(), &info) != 0 || info.st_nlink == 0))
        CloseFile();
    if (!m_file.isOpen()) {
        m_file.setFileName(m_fileName);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    m_file.write(UnicodeToAnsi(TimeText() + QStringLiteral(" ->") + text + QStringLiteral("\r\n")));
    m_file.flush();
}
