#include "InstanceLock.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(QString name) : m_name(std::move(name)) {}

InstanceLock::~InstanceLock()
{
    unlock();
}

QString InstanceLock::lockFilePath(const QString &name)
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!folder.isEmpty() && QDir(folder).exists())
        return QDir(folder).filePath(name + QStringLiteral(".lock"));
    // The temp folder is shared by all users: each user has a lock of their own there.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2.lock").arg(name).arg(::getuid()));
}

static int openLockFile(const QString &name)
{
    const QByteArray path = QFile::encodeName(InstanceLock::lockFilePath(name));
    // O_NOFOLLOW: a link planted in a shared folder must not redirect the lock.
    return ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool InstanceLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    const int fd = openLockFile(m_name);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

bool InstanceLock::isHeldElsewhere(const QString &name)
{
    const QByteArray path = QFile::encodeName(lockFilePath(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused only while someone holds the exclusive one.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
