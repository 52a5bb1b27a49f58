#pragma once
// A wait that does not hold up the event loop: its action runs once the program clock has
// reached the end of the wait, or sooner when its condition holds. The clock and the condition
// are looked at every PollMs, so a test's fake clock ends the wait as the real one does.

#include <QTimer>
#include <cstdint>
#include <functional>

class ClockTimer
{
public:
    static constexpr int PollMs = 10;

    ClockTimer();
    // Replaces a wait that runs.
    void Start(int ms, std::function<void()> action, std::function<bool()> done = {});
    void Stop();
    bool Active() const { return bool(m_action); }

private:
    void Check();

    QTimer m_timer;
    int64_t m_end = 0;
    std::function<void()> m_action;
    std::function<bool()> m_done;
};
