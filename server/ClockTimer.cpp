/*
 * Runs a one-shot action when the program clock passes an end tick or a condition holds, checked
 * by a QTimer every PollMs; Start arms it, Check fires and disarms it, and Stop disarms it without
 * running the action.
 */
#include "ClockTimer.h"

#include "Clock.h"

ClockTimer::ClockTimer()
{
    m_timer.setInterval(PollMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Check(); });
}

void ClockTimer::Start(int ms, std::function<void()> action, std::function<bool()> done)
{
    m_end = programClock().tickMs() + ms;
    m_action = std::move(action);
    m_done = std::move(done);
    m_timer.start();
}

void ClockTimer::Stop()
{
    m_timer.stop();
    m_action = nullptr;
    m_done = nullptr;
}

// The action may start the next wait: it is taken off before it runs.
void ClockTimer::Check()
{
    if (!m_action || (programClock().tickMs() < m_end && !(m_done && m_done())))
        return;
    const std::function<void()> action = std::exchange(m_action, nullptr);
    m_done = nullptr;
    m_timer.stop();
    action();
}
