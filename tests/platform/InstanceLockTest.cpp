/*
 * Tests of InstanceLock, a named lock that one holder at a time can take. A second holder is
 * refused until the first unlocks, a static probe sees the lock from outside, and a lock held by a
 * killed process can be taken again. Without a usable XDG_RUNTIME_DIR, the lock file path carries
 * the user id.
 */
#include "InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString uniqueName(const char *tag)
{
    // The process id keeps names from parallel test runs apart.
    return QStringLiteral("oxatest_%1_%2").arg(tag).arg(::getpid());
}
} // namespace

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    const QString name = uniqueName("second");
    InstanceLock first(name), second(name);
    ASSERT_TRUE(first.tryLock());
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(InstanceLock::isHeldElsewhere(name));
    first.unlock();
    EXPECT_FALSE(InstanceLock::isHeldElsewhere(name));
    EXPECT_TRUE(second.tryLock());
}

TEST(InstanceLock, LockOfAKilledProcessDoesNotBlock)
{
    const QString name = uniqueName("killed");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child takes the lock, reports the result through the pipe and waits in pause until it is
    // killed, so it never unlocks by itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock(name);
        const char ok = lock.tryLock() ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_TRUE(InstanceLock::isHeldElsewhere(name));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL gives the child no chance to unlock, yet once it is reaped the lock must be free.
    InstanceLock mine(name);
    EXPECT_TRUE(mine.tryLock());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(InstanceLock, ProbeOfAnUnknownNameFindsNothing)
{
    EXPECT_FALSE(InstanceLock::isHeldElsewhere(uniqueName("never")));
}

TEST(InstanceLock, WithoutARuntimeFolderEachUserHasALockOfTheirOwn)
{
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString path = InstanceLock::lockFilePath("OXAwin");
    EXPECT_TRUE(path.endsWith(QStringLiteral("/OXAwin-%1.lock").arg(::getuid()))) << path.toStdString();
    // A runtime folder that does not exist is treated like none, giving the same path.
    qputenv("XDG_RUNTIME_DIR", "/nonexistent-runtime-dir");
    EXPECT_EQ(InstanceLock::lockFilePath("OXAwin"), path);
    qputenv("XDG_RUNTIME_DIR", old);
    if (old.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
}
