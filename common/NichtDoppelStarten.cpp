/*
 * Keeps a program to one running copy. A named InstanceLock that is taken is moved into a
 * function-local static, so it stays held until the program ends. On failure the notice,
 * ShowGuardMessage by default, says whether another copy holds the lock or the lock file cannot be
 * made.
 */
#include "NichtDoppelStarten.h"

#include "InstanceLock.h"

#include <QFile>
#include <QMessageBox>
#include <cstdio>
#include <memory>

void ShowGuardMessage(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
    QMessageBox::warning(nullptr, QString(), message);
}

bool NichtDoppelStarten(const QString &name, const GuardNotice &notice)
{
    static std::unique_ptr<InstanceLock> held;   // released at program end
    auto lock = std::make_unique<InstanceLock>(name);
    if (!lock->tryLock()) {
        const QString path = InstanceLock::lockFilePath(name);
        if (InstanceLock::isHeldElsewhere(name)) {
            notice(QStringLiteral("Application >%1< is already running").arg(name));
        } else {
            // Not another copy: the lock file itself cannot be made, and the notice says why.
            QFile file(path);
            // Opened only to get errorString for the notice.
            file.open(QIODevice::ReadWrite);
            notice(QStringLiteral("Application >%1< cannot create its lock file %2: %3").arg(name, path, file.errorString()));
        }
        return false;
    }
    held = std::move(lock);
    return true;
}
