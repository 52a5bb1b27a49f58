#include "LogFile.h"
#include "CodePage.h"

#include <QTime>
#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The buffered logs of the process, for the abort handler: a fixed table, read without a lock.
std::array<std::atomic<LogFile *>, 8> bufferedLogs{};
struct sigaction previousAbortAction {};

void Register(LogFile *log)
{
    for (auto &slot : bufferedLogs) {
        LogFile *none = nullptr;
        if (slot.compare_exchange_strong(none, log))
            return;
    }
}

void Unregister(LogFile *log)
{
    for (auto &slot : bufferedLogs) {
        LogFile *self = log;
        slot.compare_exchange_strong(self, nullptr);
    }
}

} // namespace

// SIGABRT: what the buffered logs hold goes out with plain writes, then the abort goes on as
// it would have. A log whose lock is held (the abort came from inside it) is left alone.
void FlushLogsOnAbort(int signal)
{
    for (auto &slot : bufferedLogs) {
        LogFile *log = slot.load();
        if (!log || !log->m_mutex.try_lock())
            continue;
        if (!log->m_pending.isEmpty()) {
            const int fd = log->m_file.isOpen() ? log->m_file.handle()
                                                : ::open(log->m_nativeName.constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            if (fd >= 0 && ::write(fd, log->m_pending.constData(), size_t(log->m_pending.size())) > 0)
                log->m_pending.clear();
        }
        log->m_mutex.unlock();
    }
    sigaction(SIGABRT, &previousAbortAction, nullptr);
    std::raise(signal);
}

namespace {
void InstallAbortHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = FlushLogsOnAbort;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(SIGABRT, &action, &previousAbortAction);
    });
}
} // namespace

LogFile::~LogFile()
{
    Unregister(this);
    std::lock_guard lock(m_mutex);
    WriteOut();
}

void LogFile::SetFileName(const QString &fileName)
{
    std::lock_guard lock(m_mutex);
    WriteOut();
    CloseFile();
    m_fileName = fileName;
    m_nativeName = QFile::encodeName(fileName);
}

QString LogFile::FileName() const
{
    std::lock_guard lock(m_mutex);
    return m_fileName;
}

void LogFile::SetEnabled(bool on)
{
    std::lock_guard lock(m_mutex);
    if (!on) {
        WriteOut();
        CloseFile();
    }
    m_enabled = on;
}

bool LogFile::Enabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void LogFile::SetBuffered(bool on)
{
    if (on) {
        InstallAbortHandler();
        Register(this);
    } else {
        Unregister(this);
    }
    std::lock_guard lock(m_mutex);
    m_buffered = on;
    if (!on)
        WriteOut();
}

void LogFile::RemoveFile()
{
    std::lock_guard lock(m_mutex);
    m_pending.clear();
    CloseFile();
    if (!m_fileName.isEmpty())
        QFile::remove(m_fileName);
}

QString LogFile::TimeText()
{
    const QTime now = QTime::currentTime();
    return QString::asprintf("%02d:%02d:%02d", now.hour(), now.minute(), now.second());
}

void LogFile::CloseFile()
{
    if (m_file.isOpen())
        m_file.close();
}

bool LogFile::Write(const QString &text)
{
    std::lock_guard lock(m_mutex);
    if (!m_enabled || m_fileName.isEmpty())
        return false;
    const bool first = m_pending.isEmpty();
    m_pending += UnicodeToAnsi(TimeText() + QStringLiteral(" ->") + text + QStringLiteral("\r\n"));
    if (!m_buffered || m_pending.size() >= MaxBuffered)
        WriteOut();
    return first && !m_pending.isEmpty();
}

void LogFile::Flush()
{
    std::lock_guard lock(m_mutex);
    WriteOut();
}

void LogFile::WriteOut()
{
    if (m_pending.isEmpty() || m_fileName.isEmpty())
        return;
    // A file deleted meanwhile (another log of the same name starts anew) is made again.
    struct stat info {};
    if (m_file.isOpen() && (::fstat(m_file.handle(), &info) != 0 || info.st_nlink == 0))
        CloseFile();
    if (!m_file.isOpen()) {
        m_file.setFileName(m_fileName);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            m_pending.clear();
            return;
        }
    }
    m_file.write(m_pending);
    m_file.flush();
    m_pending.clear();
}
