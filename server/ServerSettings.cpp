/*
 * Reads the settings file into a ServerSettings, writes the keys of a first start, and saves the
 * editable ones back. Read checks each integer against its range through readRange. Save writes in
 * a fixed order and stops at the first write that fails.
 */
#include "ServerSettings.h"

#include "IniFile.h"

namespace {
const QString PROGRAMM = "PROGRAMM", SERIELL = "SERIELL", MODEM = "MODEM", DIAL = "DIAL";

// A value outside lo..hi falls back to def instead of being clamped, so TCPIPPORT=70000 reads as
// 1700.
int readRange(const IniFile &ini, const QString &section, const QString &key, int def, int lo, int hi)
{
    const int v = ini.ReadInteger(section, key, def);
    return v < lo || v > hi ? def : v;
}
} // namespace

ServerSettings ServerSettings::Read(const IniFile &ini)
{
    ServerSettings s;
    s.tcpPort = readRange(ini, PROGRAMM, "TCPIPPORT", 1700, 0, 65535);
    s.language = readRange(ini, PROGRAMM, "LANGUAGE", 0, 0, 3);
    s.protokoll = ini.ReadBool(PROGRAMM, "PROTOKOLL", false);
    s.writeCheck = ini.ReadBool(PROGRAMM, "WRITECHECK", false);
    s.ulanTimeout = readRange(ini, PROGRAMM, "ULANTIMEOUT", 3000, 1, 3600000);
    s.autoAbgleich = ini.ReadBool(PROGRAMM, "AUTOABGLEICH", false);
    s.checksum = ini.ReadBool(PROGRAMM, "CHECKSUM", true);
    s.autoProgEnde = ini.ReadBool(PROGRAMM, "AUTOPROGENDE", true);
    s.aboutIconUrl = ini.ReadString(PROGRAMM, "ABOUTURL", QString());
    s.aboutLinkUrl = ini.ReadString(PROGRAMM, "ABOUTLINKURL", QString());

    PortSettings &p = s.port;
    // The SERIELL enums are read as integers and cast only after the range check, so only values
    // within each enum's listed range are cast.
    p.port = readRange(ini, SERIELL, "COMPORT", 1, 1, 256);
    p.device = ini.ReadString(SERIELL, "DEVICE", QString());
    p.baudRate = TBaudRate(readRange(ini, SERIELL, "BAUDRATE", B_300, 0, BaudRateCount - 1));
    p.parity = TParity(readRange(ini, SERIELL, "PARITY", ParityOdd, ParityNone, ParitySpace));
    p.handshake = THandshake(readRange(ini, SERIELL, "HANDSHAKE", Xon_Xoff, HandshakeOff, DTR_DSR));
    p.stopBits = TStopBits(readRange(ini, SERIELL, "STOPBITS", StopBitOne5, StopBitOne, StopBitTwo));
    p.usb = ini.ReadBool(SERIELL, "USB", false);
    // Each of RING, CD and ERROR adds its event bit while true, and all three default to true.
    p.commEvents = (ini.ReadBool(SERIELL, "RING", true) ? EvRING : 0) | (ini.ReadBool(SERIELL, "CD", true) ? EvCD : 0)
        | (ini.ReadBool(SERIELL, "ERROR", true) ? EvError : 0);

    // Modem texts are cut to MaxModemText characters.
    s.initCmd = ini.ReadString(MODEM, "INITCMD", QString()).left(MaxModemText);
    s.dialCmd = ini.ReadString(MODEM, "DIALCMD", QString()).left(MaxModemText);
    s.dialType = TDialType(readRange(ini, MODEM, "DIALTYPE", diTone, diPuls, diTone));
    s.preDial = ini.ReadString(MODEM, "PREDIAL", QString()).left(MaxModemText);
    s.waitConnect = readRange(ini, MODEM, "WAITCONNECT", 1, 0, 86400);
    s.waitRedial = readRange(ini, MODEM, "WAITREDIAL", 1, 0, 86400);

    // Only the values of DIAL go into dialList, in the order ReadSection gives the keys; the keys
    // themselves are dropped.
    for (const QString &key : ini.ReadSection(DIAL))
        s.dialList << ini.ReadString(DIAL, key, QString());
    return s;
}

// These values differ from Read's defaults: for example, BAUDRATE is B_9600 here against B_300,
// and WAITCONNECT is 40 against 1.
void ServerSettings::WriteNewFile(IniFile &ini, int language)
{
    ini.WriteInteger(PROGRAMM, "TCPIPPORT", 1700);
    ini.WriteInteger(PROGRAMM, "LANGUAGE", language);
    ini.WriteInteger(SERIELL, "COMPORT", 1);
    ini.WriteInteger(SERIELL, "BAUDRATE", B_9600);
    ini.WriteInteger(SERIELL, "PARITY", ParityNone);
    ini.WriteInteger(SERIELL, "HANDSHAKE", Xon_Xoff);
    ini.WriteInteger(SERIELL, "STOPBITS", StopBitOne);
    ini.WriteString(MODEM, "DIALCMD", "AT&FX3D");
    ini.WriteString(MODEM, "INITCMD", "AT&FX3");
    ini.WriteInteger(MODEM, "DIALTYPE", 0);
    ini.WriteString(MODEM, "PREDIAL", QString());
    ini.WriteInteger(MODEM, "WAITCONNECT", 40);
    ini.WriteInteger(MODEM, "WAITREDIAL", 60);
}

bool ServerSettings::Save(IniFile &ini) const
{
    // The && chain stops at the first failed write and leaves the later keys as they were.
    // PROTOKOLL, WRITECHECK, DEVICE, RING, CD, ERROR and the About URLs are never written here.
    bool ok = ini.WriteInteger(PROGRAMM, "TCPIPPORT", tcpPort)
        && ini.WriteInteger(PROGRAMM, "ULANTIMEOUT", ulanTimeout)
        && ini.WriteBool(PROGRAMM, "AUTOABGLEICH", autoAbgleich)
        && ini.WriteBool(PROGRAMM, "CHECKSUM", checksum)
        && ini.WriteBool(PROGRAMM, "AUTOPROGENDE", autoProgEnde)
        && ini.WriteInteger(PROGRAMM, "LANGUAGE", language)
        && ini.WriteInteger(SERIELL, "COMPORT", port.port)
        && ini.WriteInteger(SERIELL, "BAUDRATE", port.baudRate)
        && ini.WriteInteger(SERIELL, "PARITY", port.parity)
        && ini.WriteInteger(SERIELL, "HANDSHAKE", port.handshake)
        && ini.WriteInteger(SERIELL, "STOPBITS", port.stopBits)
        && ini.WriteBool(SERIELL, "USB", port.usb)
        && ini.WriteString(MODEM, "DIALCMD", dialCmd)
        && ini.WriteString(MODEM, "INITCMD", initCmd)
        && ini.WriteInteger(MODEM, "DIALTYPE", dialType)
        && ini.WriteString(MODEM, "PREDIAL", preDial)
        && ini.WriteInteger(MODEM, "WAITCONNECT", waitConnect)
        && ini.WriteInteger(MODEM, "WAITREDIAL", waitRedial)
        && ini.EraseSection(DIAL);
    // Each line goes under a key made of its text before the first ';', or the whole line when it
    // has none. After a failure no further line is written.
    for (const QString &line : dialList)
        ok = ok && ini.WriteString(DIAL, line.section(';', 0, 0), line);
    return ok;
}
