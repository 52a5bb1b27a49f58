#pragma once
// The modem-status lines of a pseudo-terminal, as the simulator's modem sets them.
#include "RS232Hdl.h"
#include "StationSim.h"

#include <sys/ioctl.h>

struct SimLines : ModemLines
{
    StationSim &sim;
    explicit SimLines(StationSim &s) : sim(s) {}
    int Status(int) override { return sim.carrier() ? TIOCM_CD : 0; }
    void Set(int, int bits, bool on) override
    {
        if (bits == TIOCM_DTR)
            sim.setDtr(on);
    }
};
