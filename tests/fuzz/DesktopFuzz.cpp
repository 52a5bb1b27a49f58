// A saved desktop as the settings file holds it: the windows its FORMS line names come back with
// whatever their sections hold, load from the simulator's stations, and are saved again.
#include "FuzzWindows.h"

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StartWindows(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray settings(reinterpret_cast<const char *>(data), qsizetype(size));
    FuzzHost host(settings);
    // A window takes a few hundred milliseconds to build under the sanitizers: a few per input.
    if (host.Settings()->ReadString(QStringLiteral("PROGRAMM"), QStringLiteral("FORMS"), QString()).count(';') >= 5)
        return 0;
    FUZZ_CHECK(host.Windows().Load());
    host.Pump();
    for (int reply = 0; reply < 16; ++reply) {
        host.Receive(host.SimulatorReply());
        host.Pump();
    }
    try {
        host.Windows().Save({});
    } catch (const std::runtime_error &) {
        // the scratch folder is full: the main window reports it
    }
    return 0;
}
