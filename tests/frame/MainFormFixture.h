#pragma once
// The main window on a fresh data folder and a fake clock, pointed at a LAN server stand-in.

#include "SessionFixture.h"

#include "IniFile.h"
#include "MdiFrame.h"
#include "ProgramFolder.h"
#include "SimLanServer.h"

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramFolder::setDataFolderForTests(dir.path());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));   // the per-user key
        iniName = ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI";
    }
    void TearDown() override { ProgramFolder::setDataFolderForTests(QString()); }

    void writeSettings(const std::vector<std::pair<QString, QString>> &programm)
    {
        IniFile ini(iniName);
        for (const auto &[key, value] : programm)
            ini.WriteString("PROGRAMM", key, value);
    }

    // The settings point at the server; further PROGRAMM keys as given.
    void useServer(const SimLanServer &server, std::vector<std::pair<QString, QString>> programm = {})
    {
        programm.insert(programm.begin(), {{"HOST", server.address().toString()},
                                           {"TCPIPPORT", QString::number(server.port())}});
        writeSettings(programm);
    }

    QString logText() const
    {
        QFile f(dir.path() + "/" + ProgramFolder::executableName() + ".LOG");
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    FakeClockScope clockScope;
    QTemporaryDir dir;
    QString iniName;
};

