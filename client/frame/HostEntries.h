#pragma once
// Host entries of the settings section HOSTS: "name=host;port[;third]", where the third field is
// "WUT", "DULANSTART" or the entry's stored credentials.

#include "Credentials.h"

#include <QString>
#include <QStringList>
#include <optional>

class IniFile;

enum ConnectionMode { ModePlain = 0, ModeWut = 1, ModeLanStart = 2, ModeAuthenticated = 10 };

struct HostEntry
{
    QString host;     // trimmed text before the first ';'
    int port = 0;     // 0 when missing or not a number
    QString third;    // text after the second ';'
};

HostEntry ParseHostEntry(const QString &value);
ConnectionMode ModeOfThirdField(const QString &third);   // "" 0, "wut" 1, "dulanstart" 2, else 10
bool IsHostAddress(const QString &host);                 // only digits and '.'

// The line the host list shows: name=host;port, then ";WUT"/";DULANSTART" as written or " + Passwd".
QString HostListLine(const QString &name, const QString &value);

// The checks of the entry dialog, one line per failed check; names the settings file cannot
// hold as a key ('=', a line break, a leading '[' or ';') are refused too.
QStringList HostEntryErrors(const QString &name, const QString &host, int port);

// The current host of the main window.
struct CurrentHost
{
    QString entryName = QStringLiteral("Default");
    QString hostText;
    QString hostName;      // exactly one of hostName and hostAddress is set
    QString hostAddress;
    int port = 1700;
    ConnectionMode mode = ModePlain;
    CredentialParts credentials;   // from the entry's third field, mode 10 only

    void setHost(const QString &host);
};

// The host SelectHost switches to, or nothing for an entry it ignores (empty host, port outside
// 1..65535, unknown name); credentials that cannot be read leave the parts empty.
std::optional<CurrentHost> SelectHostTarget(const IniFile &settings, const QString &entryName);

// Rewrites every credentials entry of HOSTS and AUTHUSER/AUTHPASS/AUTHDOMAIN of PROGRAMM that is
// still in an older form into the protected form. Returns false when one could not be protected.
bool UpgradeStoredCredentials(IniFile &settings);

// The LAN server's executable and single-instance name.
inline const QString LanServerName = QStringLiteral("DULANIP");

// Starts the LAN server "DULANIP" from the given folder (by absolute path, that folder as working
// folder, never through PATH); pauses 2000 ms when it started. False when it could not be started.
bool StartLanServer(const QString &programFolder);
