/*
 * Tests of the window id registry, of child messages that are either sent at once or posted to the
 * event queue, and of the replaceable program clock with its fake.
 */
#include "ChildMessage.h"
#include "Clock.h"
#include "WindowRegistry.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
class Receiver : public QObject
{
public:
    std::vector<std::tuple<int, intptr_t, intptr_t>> got;
    // Records the number and both parameters of each child message and accepts it, while any other
    // event goes to QObject.
    bool event(QEvent *e) override
    {
        if (!ChildMessage::isChildMessage(e))
            return QObject::event(e);
        const auto *m = static_cast<ChildMessage *>(e);
        got.emplace_back(m->message(), m->wParam(), m->lParam());
        return true;
    }
};
} // namespace

TEST(WindowRegistry, StaleIdsFindNothing)
{
    auto &reg = WindowRegistry::instance();
    auto window = std::make_unique<QObject>();
    const int32_t id = reg.add(window.get());
    EXPECT_NE(id, 0);
    // Adding the same object again returns its existing id.
    EXPECT_EQ(reg.add(window.get()), id);
    EXPECT_EQ(reg.find(id), window.get());
    EXPECT_EQ(reg.idOf(window.get()), id);
    window.reset();
    // Once the object is destroyed, its id finds nothing.
    EXPECT_EQ(reg.find(id), nullptr);
    EXPECT_EQ(reg.find(0), nullptr);
    auto other = std::make_unique<QObject>();
    EXPECT_NE(reg.add(other.get()), id);   // ids are never reused
    // Removes the second entry so the singleton keeps no test object.
    reg.remove(reg.idOf(other.get()));
}

TEST(ChildMessage, SendIsSynchronousAndPostIsQueued)
{
    Receiver r;
    EXPECT_TRUE(SendChildMessage(&r, 0x464, 7, -1));
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0], std::make_tuple(0x464, intptr_t(7), intptr_t(-1)));
    PostChildMessage(&r, 0x46A);
    EXPECT_EQ(r.got.size(), 1u);
    // Posted messages are delivered only when the queue is processed.
    QCoreApplication::sendPostedEvents(&r);
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(std::get<0>(r.got[1]), 0x46A);
    // A null receiver is refused with false.
    EXPECT_FALSE(SendChildMessage(nullptr, 0x464));
}

TEST(FakeClock, PausesAdvanceTimeInsteadOfWaiting)
{
    FakeClock fake;
    setProgramClock(&fake);
    const int64_t start = programClock().tickMs();
    // The fake clock advances by the pause and counts it instead of sleeping.
    programClock().pause(2000);
    EXPECT_EQ(programClock().tickMs() - start, 2000);
    EXPECT_EQ(fake.pauses, 1);
    // Passing nullptr puts back a clock other than the fake.
    setProgramClock(nullptr);
    EXPECT_NE(&programClock(), &fake);
}
