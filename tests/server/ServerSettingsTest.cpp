/*
 * Checks that a new settings file holds exactly the keys listed here, that Read answers missing or
 * out-of-range keys with its own defaults, and that Save rewrites the DIAL section. Each test
 * writes to a fresh file in its own temporary folder, so no test sees another's keys.
 */
#include "IniFile.h"
#include "About.h"
#include "ServerSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The folder is declared before the file so that it exists when the file's initializer calls
// dir.filePath.
struct Ini
{
    QTemporaryDir dir;
    IniFile ini{dir.filePath("DULANIP.INI")};
};
} // namespace

TEST(ServerSettings, NewFileHoldsExactlyThirteenKeys)
{
    Ini f;
    // The second argument comes back as LANGUAGE=1.
    ServerSettings::WriteNewFile(f.ini, 1);
    EXPECT_EQ(f.ini.ReadSections(), (QStringList{"PROGRAMM", "SERIELL", "MODEM"}));
    EXPECT_EQ(f.ini.ReadSectionValues("PROGRAMM"), (QStringList{"TCPIPPORT=1700", "LANGUAGE=1"}));
    EXPECT_EQ(f.ini.ReadSectionValues("SERIELL"),
              (QStringList{"COMPORT=1", "BAUDRATE=6", "PARITY=0", "HANDSHAKE=1", "STOPBITS=0"}));
    EXPECT_EQ(f.ini.ReadSectionValues("MODEM"),
              (QStringList{"DIALCMD=AT&FX3D", "INITCMD=AT&FX3", "DIALTYPE=0", "PREDIAL=",
                           "WAITCONNECT=40", "WAITREDIAL=60"}));
    // BAUDRATE=6 reads as B_9600 and HANDSHAKE=1 as Xon_Xoff; ulanTimeout, checksum and
    // autoProgEnde have no key, so their values come from Read alone.
    const ServerSettings s = ServerSettings::Read(f.ini);
    EXPECT_EQ(s.port.baudRate, B_9600);
    EXPECT_EQ(s.port.parity, ParityNone);
    EXPECT_EQ(s.port.stopBits, StopBitOne);
    EXPECT_EQ(s.port.handshake, Xon_Xoff);
    EXPECT_EQ(s.ulanTimeout, 3000);
    EXPECT_TRUE(s.checksum);
    EXPECT_TRUE(s.autoProgEnde);
}

TEST(ServerSettings, MissingAndBadKeysTakeTheReadDefaults)
{
    Ini f;
    f.ini.WriteInteger("SERIELL", "PARITY", 9);
    f.ini.WriteInteger("SERIELL", "CD", 0);
    // A 40-character init command is cut to MaxModemText on reading.
    f.ini.WriteString("MODEM", "INITCMD", QString(40, 'A'));
    f.ini.WriteString("SERIELL", "DEVICE", "/dev/pts/7");
    const ServerSettings s = ServerSettings::Read(f.ini);
    EXPECT_EQ(s.port.port, 1);
    EXPECT_EQ(s.port.baudRate, B_300);
    EXPECT_EQ(s.port.parity, ParityOdd);
    EXPECT_EQ(s.port.stopBits, StopBitOne5);
    EXPECT_EQ(s.dialType, diTone);
    EXPECT_EQ(s.waitConnect, 1);
    EXPECT_EQ(s.waitRedial, 1);
    EXPECT_EQ(s.initCmd.size(), MaxModemText);
    EXPECT_EQ(s.port.device, "/dev/pts/7");
    EXPECT_EQ(s.port.commEvents, EvRING | EvError);
}

TEST(ServerSettings, SaveRewritesTheDialList)
{
    Ini f;
    // After Save this entry is gone: the section holds only the new entries, each keyed by the
    // text before its first semicolon.
    f.ini.WriteString("DIAL", "OLD", "OLD;Alt;1");
    ServerSettings s = ServerSettings::Read(f.ini);
    s.language = 1;
    s.dialList = QStringList{"B;Halle;0815", "A1;Zentrale;0;42"};
    ASSERT_TRUE(s.Save(f.ini));
    EXPECT_EQ(f.ini.ReadSectionValues("DIAL"), (QStringList{"B=B;Halle;0815", "A1=A1;Zentrale;0;42"}));
    const ServerSettings back = ServerSettings::Read(f.ini);
    EXPECT_EQ(back.language, 1);
    EXPECT_EQ(back.dialList, s.dialList);
    EXPECT_FALSE(f.ini.ValueExists("SERIELL", "SLEEPTIME"));
    EXPECT_FALSE(f.ini.ValueExists("PROGRAMM", "PROTOKOLL"));
}

TEST(AboutBox, VersionText)
{
    // Name, "V" before the version, then the build time after a slash, unchanged.
    EXPECT_EQ(VersionText("DULANIP", "1.0.0", "05.03.2024 07:09"), "DULANIP V1.0.0 / 05.03.2024 07:09");
}
