#include "LogFile.h"
#include "CodePage.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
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
// it would have. A log that was changing its buffer (the abort came from inside it) is left alone.
void FlushLogsOnAbort(int signal)
{
    for (auto &slot : bufferedLogs) {
        LogFile *log = slot.load();
        if (!log || log->m_busy.exchange(true))
            continue;
        if (!log->m_pending.empty()) {
            const int fd = log->m_file.isOpen() ? log->m_file.handle()
                                                : ::open(log->m_nativeName.constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            if (fd >= 0 && ::write(fd, log->m_pending.data(), log->m_pending.size()) > 0)
                log->m_pending.clear();
        }
    }
    sigaction(SIGABRT, &previousAbortAction, nullptr);
    std::raise(signal);
}

namespace {
void InstallAbortHandler()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    struct sigaction action {};
    action.sa_handler = FlushLogsOnAbort;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGABRT, &action, &previousAbortAction);
}

// Marks the log busy for the abort handler while its buffer changes.
class BusyScope
{
public:
    explicit BusyScope(std::atomic<bool> &busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    std::atomic<bool> &m_busy;
};
} // namespace

LogFile::~LogFile()
{
    Unregister(this);
    WriteOut();
}

void LogFile::SetFileName(const QString &fileName)
{
    WriteOut();
    const BusyScope busy(m_busy);
    CloseFile();
    m_fileName = fileName;
    m_nativeName = QFile::encodeName(fileName);
}

QString LogFile::FileName() const
{
    return m_fileName;
}

void LogFile::SetEnabled(bool on)
{
    if (!on) {
        WriteOut();
        CloseFile();
    }
    m_enabled = on;
}

bool LogFile::Enabled() const
{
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
    m_buffered = on;
    if (!on)
        WriteOut();
}

void LogFile::RemoveFile()
{
    const BusyScope busy(m_busy);
    m_pending.clear();
    CloseFile();
    if (!m_fileName.isEmpty())
        QFile::remove(m_fileName);
}

bool LogFile::Open()
{
    if (!m_enabled || m_fileName.isEmpty())
        return false;
    const BusyScope busy(m_busy);
    return OpenFile();
}

void LogFile::SetRollover(const QString &oldFileName, qint64 maxBytes)
{
    m_oldFileName = oldFileName;
    m_maxBytes = maxBytes;
}

namespace {
// The local time, worked out once a second: it costs a look at the time zone's file.
struct ShownTime
{
    time_t second = -1;
    QString text;
    std::string bytes;
};

const ShownTime &CurrentTime()
{
    static ShownTime shown;
    const time_t now = ::time(nullptr);
    if (now != shown.second) {
        shown.second = now;
        tm local {};
        tzset();
        localtime_r(&now, &local);
        shown.text = QString::asprintf("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
        shown.bytes = shown.text.toStdString();
    }
    return shown;
}
} // namespace

QString LogFile::TimeText()
{
    return CurrentTime().text;
}

bool LogFile::OpenFile()
{
    // A file deleted meanwhile (another log of the same name starts anew) is made again.
    struct stat info {};
    if (m_file.isOpen() && (::fstat(m_file.handle(), &info) != 0 || info.st_nlink == 0))
        CloseFile();
    if (m_file.isOpen())
        return true;
    m_file.setFileName(m_fileName);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void LogFile::CloseFile()
{
    if (m_file.isOpen())
        m_file.close();
}

bool LogFile::Write(const QString &text)
{
    std::string *line = BeginLine();
    if (!line)
        return false;
    AppendAnsi(*line, text);
    return EndLine();
}

std::string *LogFile::BeginLine()
{
    if (!m_enabled || m_fileName.isEmpty())
        return nullptr;
    m_firstWaiting = m_pending.empty();
    m_busy = true;
    m_pending.append(CurrentTime().bytes).append(" ->");
    return &m_pending;
}

bool LogFile::EndLine()
{
    m_pending.append("\r\n");
    m_busy = false;
    if (!m_buffered || qsizetype(m_pending.size()) >= MaxBuffered)
        WriteOut();
    return m_firstWaiting && !m_pending.empty();
}

void LogFile::Flush()
{
    WriteOut();
}

void LogFile::WriteOut()
{
    if (m_pending.empty() || m_fileName.isEmpty())
        return;
    const BusyScope busy(m_busy);
    if (!OpenFile()) {
        m_pending.clear();
        return;
    }
    m_file.write(m_pending.data(), qint64(m_pending.size()));
    m_file.flush();
    m_pending.clear();
    if (m_maxBytes > 0 && m_file.size() > m_maxBytes)
        RollOver();
}

// The full file becomes the old one; the new one names it in its first line.
void LogFile::RollOver()
{
    CloseFile();
    if (::rename(m_nativeName.constData(), QFile::encodeName(m_oldFileName).constData()) != 0 || !OpenFile())
        return;
    std::string line = CurrentTime().bytes + " ->LOG CONTINUED: the earlier lines are in ";
    AppendAnsi(line, m_oldFileName);
    line.append("\r\n");
    m_file.write(line.data(), qint64(line.size()));
    m_file.flush();
}
