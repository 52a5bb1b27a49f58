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
    // SERIELL: COMPORT, DEVICE (any device path, such as a pseudo-terminal; wins over COMPORT),
    // USB, the line settings, and RING, CD and ERROR as the events watched
    PortSettings port{1, QString(), false, B_300, ParityOdd, 8, StopBitOne5, Xon_Xoff, SignalOn, SignalOn,
                      EvRING | EvCD | EvError};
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
};

constexpr int MaxModemText = 30;
