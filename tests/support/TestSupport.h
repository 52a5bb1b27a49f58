#pragma once
// Waiting for what the event loop brings, and QString values readable in test failures.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

// Processes events until the condition holds or the time runs out; returns the condition. The
// time is only a bound for a fault: a loaded machine may need most of it.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 20000);

// Processes events for a while: for checks that something does not happen.
void ProcessEventsFor(int ms);

// The client's settings in a folder of the test's: the program's data folder becomes dataFolder,
// its settings file names the server on loopback at port, a 5 ms send timer and German texts.
void WriteClientSettings(const QString &dataFolder, quint16 port);

// The lines of text a one-font PDF shows, a new line at each step down.
QStringList PdfTextLines(const QByteArray &pdf);

// The lines of text in which a numeric password stands as a number of its own; the same digits
// inside a longer number, a clock count or a hexadecimal handle are none. Empty when it shows nowhere.
QStringList LinesShowingSecret(const QString &text, const QString &secret);

// GoogleTest prints QString values as text.
void PrintTo(const QString &text, std::ostream *os);
