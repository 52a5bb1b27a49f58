#pragma once
// The reference for the server's speed: a minimal relay in one thread on one epoll set. It takes
// client lines as the server does (a line ends when LF, CR or SUB is the last byte received),
// serves them one at a time in arrival order with the server's bus framing and reply parser,
// and sends each reply back as CR LF text SUB. No log, no window, no timeout.
// With qtLoop it waits on Qt's event loop instead (a socket notifier per descriptor and a one-second
// timer, as the server has), which shows what that loop alone costs per round trip.

#include <QString>

// Listens on 127.0.0.1:port (0: any free port), prints "PORT <n>" on standard output and runs
// until SIGTERM or SIGINT. Returns the exit code.
int RunRelay(const QString &device, int port, bool qtLoop);
