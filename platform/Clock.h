#pragma once
// Millisecond ticks and the programs' fixed pauses go through one clock, which tests replace.

#include <cstdint>
#include <utility>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual int64_t tickMs() = 0;          // monotonic milliseconds
    virtual void pause(int ms) = 0;        // blocks the calling thread (fakes advance their time)
};

Clock &programClock();                     // the program's clock (named so it does not clash with C's clock())
void setProgramClock(Clock *clock);        // nullptr restores the real clock

// A clock for tests: time moves only when told, pauses advance it and are recorded.
class FakeClock : public Clock
{
public:
    int64_t now = 1000;
    int64_t paused = 0;                    // sum of all pauses
    int pauses = 0;                        // number of pauses
    int64_t step = 0;                      // added after every look
    int64_t tickMs() override { return std::exchange(now, now + step); }
    void pause(int ms) override { now += ms; paused += ms; ++pauses; }
    void advance(int64_t ms) { now += ms; }
};
