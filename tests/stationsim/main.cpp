// The station simulator for the demo: prints the pseudo-terminal's path and answers on it
// until it is stopped.
#include "StationSim.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }
}

int main()
{
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    StationSim sim;
    std::printf("%s\n", sim.slavePath().toLocal8Bit().constData());
    std::fflush(stdout);
    while (!stopRequested)
        pause();
    return 0;
}
