#pragma once
// The settings a server under test starts with: a new file's values, on the simulator's line,
// any free TCP port, no handshake, and no end when the last client leaves.
#include "IniFile.h"
#include "ProgramFolder.h"
#include "ServerSettings.h"

inline void WriteSimulatorSettings(const QString &device)
{
    IniFile ini(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI");
    ServerSettings::WriteNewFile(ini, 0);
    ini.WriteInteger("PROGRAMM", "TCPIPPORT", 0);
    ini.WriteInteger("PROGRAMM", "AUTOPROGENDE", 0);
    ini.WriteString("SERIELL", "DEVICE", device);
    ini.WriteInteger("SERIELL", "HANDSHAKE", HandshakeOff);
}

// The same as a settings value, for a dispatcher started without a file.
inline ServerSettings SimulatorSettings(const QString &device)
{
    ServerSettings settings;
    settings.tcpPort = 0;
    settings.autoProgEnde = false;
    settings.port.device = device;
    settings.port.baudRate = B_9600;
    settings.port.parity = ParityNone;
    settings.port.stopBits = StopBitOne;
    settings.port.handshake = HandshakeOff;
    return settings;
}
