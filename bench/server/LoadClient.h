#pragma once
// The load: `clients` connections that each send a request, wait for its reply and send the next,
// beside `idle` connections that only stay open. One thread, one epoll set.

#include <QByteArray>
#include <functional>
#include <vector>

struct LoadResult
{
    long roundTrips = 0;       // replies complete inside the measured time
    double seconds = 0;        // the measured time
    long errors = 0;           // replies that were not the station's text
    std::vector<long> perClient;
    double PerSecond() const { return seconds > 0 ? double(roundTrips) / seconds : 0; }
};

// The request text goes as STX text LF (a one-frame reply); replies must contain `expect`.
// The first warmUpSeconds are not counted; `measured` is called as the counted time begins and
// as it ends. Connecting the idle connections comes first; `connected` is called after that.
LoadResult RunLoad(int port, int clients, int idle, double seconds, const QByteArray &text,
                   const QByteArray &expect, double warmUpSeconds = 0.3,
                   const std::function<void()> &measured = {}, const std::function<void()> &connected = {});
