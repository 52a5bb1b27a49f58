/*
 * Holds the program-wide clock. It starts as the steady_clock-based SystemClock, and
 * setProgramClock swaps in a test clock or, given nullptr, restores the real one.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace {
class SystemClock : public Clock
{
public:
    int64_t tickMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void pause(int ms) override
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

SystemClock systemClock;
Clock *current = &systemClock;
} // namespace

Clock &programClock()
{
    return *current;
}

void setProgramClock(Clock *c)
{
    current = c ? c : &systemClock;
}
