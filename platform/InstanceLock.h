#pragma once
// Single-instance lock: a lock file named after the executable in $XDG_RUNTIME_DIR (or, per user,
// in the temp folder), held with flock while the process lives. A lock left by a killed process never blocks.

#include <QString>

class InstanceLock
{
public:
    explicit InstanceLock(QString name);   // e.g. "OXAwin"
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    bool tryLock();                 // true when this process now holds the lock
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

    // Whether another process holds the lock of that name; takes nothing.
    static bool isHeldElsewhere(const QString &name);
    static QString lockFilePath(const QString &name);

private:
    QString m_name;
    int m_fd = -1;
};
