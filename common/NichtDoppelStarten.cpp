#include "NichtDoppelStarten.h"

#include "InstanceLock.h"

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
        notice(QStringLiteral("Application >%1< is already running").arg(name));
        return false;
    }
    held = std::move(lock);
    return true;
}
