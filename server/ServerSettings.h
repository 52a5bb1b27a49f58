#pragma once
// The server's settings file "INI/DULANIP.INI": sections PROGRAMM, SERIELL, MODEM and DIAL,
// with the defaults of a missing key and the values a new file gets.

#include "RS232Modem.h"

#include <QString>
#include <QStringList>

class IniFile;

struct ServerSettings
{
    // PROGRAMM
    int tcpPort = 1700;
    int language = 0;
    bool protokoll = false;
    bool writeCheck = false;
    int ulanTimeout = 3000;
    bool autoAbgleich = false;
    bool checksum = true;
    bool autoProgEnde = true;
    QString aboutIconUrl;        // the maker's pages behind the About box's icon and link
    QString aboutLinkUrl;
    // SERIELL
    int comPort = 1;
    QString device;              // any device path, such as a pseudo-terminal; wins over COMPORT
    TBaudRate baudRate = B_300;
    TParity parity = ParityOdd;
    THandshake handshake = Xon_Xoff;
    TStopBits stopBits = StopBitOne5;
    int sleepTime = 10;
    bool usb = false;
    bool ring = true;
    bool cd = true;
    bool error = true;
    // MODEM
    QString initCmd;
    QString dialCmd;
    TDialType dialType = diTone;
    QString preDial;
    int waitConnect = 1;
    int waitRedial = 1;
    // DIAL: "short;name;number" lines
    QStringList dialList;

    // Missing keys and values out of range take the defaults above.
    static ServerSettings Read(const IniFile &ini);
    // The thirteen keys a first start writes.
    static void WriteNewFile(IniFile &ini, int language);
    // The keys the save command writes; the section DIAL is rewritten from dialList.
    bool Save(IniFile &ini) const;

    int CommEvents() const;
};

constexpr int MaxModemText = 30;

// The settings with the values the port and the modem hold now; the port number only while a
// port is open (the configured one is kept otherwise).
ServerSettings WithPortValues(ServerSettings settings, const TRS232Modem &port);
