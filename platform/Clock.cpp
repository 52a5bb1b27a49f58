#include "Clock.h"

#include <atomic>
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
// Atomic: a test puts the real clock back while the server's reader thread reads the time.
std::atomic<Clock *> current = &systemClock;
} // namespace

Clock &programClock()
{
    return *current.load();
}

void setProgramClock(Clock *c)
{
    current = c ? c : &systemClock;
}
