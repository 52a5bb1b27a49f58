#include "TestSupport.h"

#include "IniFile.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {
// Processes events until `done` says so; a short tick wakes the loop to ask again, so changes
// made by other threads are seen without spinning.
void ProcessEventsUntil(const std::function<bool(qint64 elapsedMs)> &done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    tick.start(5);
    while (!done(elapsed.elapsed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
} // namespace

bool WaitFor(const std::function<bool()> &condition, int timeoutMs)
{
    bool met = false;
    ProcessEventsUntil([&](qint64 ms) { return (met = condition()) || ms > timeoutMs; });
    return met;
}

void ProcessEventsFor(int ms)
{
    ProcessEventsUntil([ms](qint64 elapsed) { return elapsed >= ms; });
}

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void WriteClientSettings(const QString &dataFolder, quint16 port)
{
    ProgramFolder::setDataFolderForTests(dataFolder);
    IniFile ini(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI");
    ini.WriteString("PROGRAMM", "HOST", "127.0.0.1");
    ini.WriteString("PROGRAMM", "TCPIPPORT", QString::number(port));
    ini.WriteString("PROGRAMM", "TIMER", "5");
    ini.WriteString("PROGRAMM", "LANGUAGE", "0");
}
